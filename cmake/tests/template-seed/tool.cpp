/*
 * Writes the line "template 1" to the path given as its only argument.
 */
#include <fstream>

int main(int argc, char *argv[])
{
    if (argc != 2)
        return 2;
    std::ofstream(argv[1]) << "template 1\n";
    return 0;
}
