#pragma once

// What the viewer's print tests share besides the print fixtures: a
// catalogue with a company and categories of items.

#include "catalogue-db/testsupport/Fixtures.h"
#include "platform/printing/testsupport/PrintFixtures.h"

namespace kv::test {

// The catalogue of the print tests: "Garden" with a company whose every
// line differs, and categories added by the tests.
struct PrintCatalogue {
    int catalogue = 0;

    static constexpr const char *kCompany = "Acme Tools";
    static constexpr const char *kTelephone = "555-0100";
    static constexpr const char *kFax = "555-0101";
    static constexpr const char *kEmail = "sales@acme.test";
    static constexpr const char *kInternet = "www.acme.test";

    bool make(db::Database &db)
    {
        catalogue = addCatalog(db, QStringLiteral("Garden"));
        return catalogue != 0
               && db.execute(QStringLiteral("UPDATE CatalogMaster SET compname = ?, address = ?, telephone = ?, fax = ?, "
                                            "email = ?, internetaddress = ? WHERE Code = ?"),
                             {QLatin1String(kCompany), QStringLiteral("1 Long Road\r\nSpringfield"),
                              QLatin1String(kTelephone), QLatin1String(kFax), QLatin1String(kEmail),
                              QLatin1String(kInternet), catalogue});
    }

    // A category with `items` items "<name> Item <n>", part numbers
    // "<name>-<n>" and prices n + 0.5, and the given print settings.
    int category(db::Database &db, const QString &name, int items, int itemsPerPage = 2, bool contents = true,
                 bool allowWhole = true)
    {
        const int code = addCategory(db, catalogue, name);
        if (code == 0)
            return 0;
        const QVariant yes = contents ? -1 : 0;
        const QVariant whole = allowWhole ? -1 : 0;
        if (!db.execute(QStringLiteral("UPDATE CategoryMaster SET printcitemsperpage = ?, printctitle = ?, printptitle = ?, "
                                       "printcallowwhole = ?, printpallowwhole = ? WHERE Code = ?"),
                        {itemsPerPage, yes, yes, whole, whole, code}))
            return 0;
        for (int n = 1; n <= items; ++n) {
            const int item = addItem(db, code, QStringLiteral("%1 Item %2").arg(name).arg(n), n + 0.5,
                                     QStringLiteral("%1-%2").arg(name).arg(n));
            // No picture unless a test gives one.
            if (item == 0
                || !db.execute(QStringLiteral("UPDATE ItemMaster SET imgoption = 2, ItemDetails = ?, itemtext = ? WHERE Code = ?"),
                               {QStringLiteral("Details of %1 %2").arg(name).arg(n),
                                QStringLiteral("Text of %1 %2").arg(name).arg(n), item}))
                return 0;
        }
        return code;
    }
};

} // namespace kv::test
