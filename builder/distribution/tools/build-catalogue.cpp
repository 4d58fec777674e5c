// Builds one catalogue of a builder database for a CD-ROM without a window,
// the way the build window does once its questions are answered, from the
// programs and templates in a given folder (an installed builder's, say):
//   kv-build-catalogue <builder database> <catalogue name> <base folder> <builder's folder>
// Prints the build folder made; exit code 0 only when the build succeeded.
// Not shipped: the package check runs it against the installed suite.

#include "builder/distribution/BuildRun.h"
#include "catalogue-db/OpenDatabase.h"
#include "platform/db/Database.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

using namespace kv;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        std::fprintf(stderr, "Usage: kv-build-catalogue <builder database> <catalogue name> <base folder> "
                             "<builder's folder>\n");
        return 2;
    }
    const auto fail = [](const QString &what) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(what));
        return 1;
    };
    auto opened = OpenDatabaseWithPassword(args[1]);
    if (!opened)
        return fail(opened.error().description);
    db::Database &database = *opened.value();
    const auto code = database.scalar(QStringLiteral("SELECT Code FROM CatalogMaster WHERE catalogname = ?"), {args[2]});
    if (!code || code->isNull())
        return fail(QStringLiteral("No catalogue named %1").arg(args[2]));

    auto owner = build::ReadOwnershipTextsForBuild(database);
    if (!owner)
        return fail(owner.error().description);
    build::BuildRequest request;
    request.target = build::BuildTarget::CdRom;
    request.catalogCode = code->toInt();
    request.buildFolder = build::buildFolderPath(args[3], request.target, request.catalogCode);
    request.binFolder = args[4];
    request.builderDatabase = args[1];
    request.owner = owner.value();
    if (auto checked = build::CheckBuild(request); !checked)
        return fail(checked.error().description);
    if (!QDir().mkpath(args[3]))
        return fail(QStringLiteral("Cannot make %1").arg(args[3]));
    // The builder keeps its database open while it builds; so does this.
    build::StepProgress quiet;
    if (auto built = build::RunBuild(request, quiet); !built)
        return fail(built.error().description);
    std::printf("%s\n", qUtf8Printable(request.buildFolder));
    return 0;
}
