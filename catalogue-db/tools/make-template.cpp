// Writes the template catalogue database that ships beside the programs.
#include "catalogue-db/Schema.h"
#include "platform/db/DatabaseKey.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        QTextStream(stderr) << "usage: kv-make-template PATH\n";
        return 2;
    }
    kv::db::Error error;
    if (!kv::catalogue::createTemplateDatabase(args.at(1), kv::db::databaseKey(), &error)) {
        QTextStream(stderr) << "kv-make-template: " << error.description << '\n';
        return 1;
    }
    return 0;
}
