// Writes the template catalogue database that ships beside the programs.
#include "catalogue-db/Schema.h"
#include "platform/db/DatabaseKey.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // arguments() includes the program's own name, so exactly two entries means one PATH.
    if (args.size() != 2) {
        QTextStream(stderr) << "usage: kv-make-template PATH\n";
        // Exit code 2 marks a usage error, 1 a failed write and 0 success.
        return 2;
    }
    if (const auto made = kv::catalogue::createTemplateDatabase(args.at(1), kv::db::databaseKey()); !made) {
        QTextStream(stderr) << "kv-make-template: " << made.error().description << '\n';
        return 1;
    }
    return 0;
}
