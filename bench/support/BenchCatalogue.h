#pragma once

// A fresh keyed catalogue for a benchmark to fill: the template database at
// a path, keyed with the suite's key (a throwaway one, see ThrowawayKey.h),
// holding one catalogue and one category named "Bench".

#include "catalogue-db/Schema.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseKey.h"

#include <QFile>
#include <QString>

#include <memory>

namespace kv::bench {

struct BenchCatalogue {
    std::unique_ptr<db::Database> db; // null on a failure
    int category = 0;
};

// Replaces whatever is at `path`.
inline BenchCatalogue makeBenchCatalogue(const QString &path)
{
    QFile::remove(path);
    if (!catalogue::createTemplateDatabase(path, db::databaseKey()))
        return {};
    auto opened = db::Database::open(path, db::OpenOptions{false, false, db::databaseKey()});
    if (!opened)
        return {};
    std::unique_ptr<db::Database> db = std::move(opened).value();
    if (!db->execute(QStringLiteral("INSERT INTO CatalogMaster (catalogname) VALUES ('Bench')"))
        || !db->execute(QStringLiteral("INSERT INTO CategoryMaster (CatalogCode, CategoryName) VALUES (?, 'Bench')"),
                        {db->lastInsertRowId()}))
        return {};
    const int category = int(db->lastInsertRowId());
    return {std::move(db), category};
}

} // namespace kv::bench
