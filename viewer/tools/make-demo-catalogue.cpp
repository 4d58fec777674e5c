// Writes a small catalogue database: two catalogues of two categories, each
// with a few items with thumbnails, prices and item numbers. The viewer's
// smoke run shows it, since the template holds no catalogue.
//
//   kv-make-demo-catalogue <path of the new main.mdb>

#include "catalogue-db/testsupport/Fixtures.h"
#include "catalogue-db/testsupport/Pictures.h"

#include <QColor>
#include <QFileInfo>
#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "Usage: kv-make-demo-catalogue <main.mdb>\n");
        return 2;
    }
    const QFileInfo target(QString::fromLocal8Bit(argv[1]));
    const QString path = kv::test::makeTemplate(target.absolutePath(), target.fileName());
    auto db = kv::test::openKeyed(path);
    if (!db)
        return 1;
    const char *catalogues[][3] = {{"Garden", "Tools", "Seeds"}, {"Kitchen", "Pans", "Knives"}};
    int n = 0;
    for (const auto &names : catalogues) {
        const int catalog = kv::test::addCatalog(*db, QString::fromLatin1(names[0]));
        if (catalog == 0 || !kv::test::addOrderLabels(*db, catalog))
            return 1;
        for (int c = 1; c <= 2; ++c) {
            const int category = kv::test::addCategory(*db, catalog, QString::fromLatin1(names[c]));
            for (int i = 1; i <= 5; ++i, ++n) {
                const int item = kv::test::addItem(*db, category, QStringLiteral("%1 %2").arg(QLatin1String(names[c])).arg(i),
                                                   4.5 * (n + 1), QStringLiteral("D-%1").arg(n + 1, 4, 10, QLatin1Char('0')));
                const QByteArray thumb = kv::test::jpegOf({256, 192}, QColor::fromHsv(n * 37 % 360, 160, 220));
                if (item == 0
                    || !db->execute(QStringLiteral("UPDATE ItemMaster SET Thumb = ? WHERE Code = ?"), {thumb, item}))
                    return 1;
            }
        }
    }
    return 0;
}
