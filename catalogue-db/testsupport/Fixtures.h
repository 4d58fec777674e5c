#pragma once

// Small catalogue databases for tests: a fresh template in a temporary
// folder, and rows added with only the fields a test cares about.

#include "platform/db/Database.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace kv::test {

// A fresh keyed template database "main.mdb" in `folder`; returns its path.
QString makeTemplate(const QString &folder, const QString &fileName = QStringLiteral("main.mdb"));

// Points the program's folders at `folder`, so a program looking for its
// database beside itself finds `folder`/main.mdb.
void useFolder(const QString &folder);

// "main.mdb" in `folder` as earlier versions wrote it: "Part Number" for
// "Item No", maybe no "Other Discount", maybe no key; `catalogues` catalogues
// with their order labels. Returns its path.
QString makeOldFormatFile(const QString &folder, bool partNumber, bool otherDiscount, int catalogues, bool keyed);

std::unique_ptr<db::Database> openKeyed(const QString &path, bool exclusive = false);

// Each returns the new row's code, or 0 when the insert failed.
int addCatalog(db::Database &db, const QString &name);
int addCategory(db::Database &db, int catalogCode, const QString &name);
int addItem(db::Database &db, int categoryCode, const QString &name, double price = 0,
            const QString &partNo = QString());
// One row per master label, as a new catalogue gets them.
bool addOrderLabels(db::Database &db, int catalogCode);

// What a customer's order of the item `itemCode` shows besides the item: a
// discount scheme and an option set of two choices for the item, and a way
// of shipping and of paying for the catalogue `catalogCode`. False when an
// insert failed.
bool addOrderChoices(db::Database &db, int catalogCode, int itemCode);

// Puts `markup` before every text of `db` that a window shows as it stands:
// the names, details and captions of catalogues, categories and items, the
// company's texts, order labels, choices, option sets and discount schemes.
// Fields that name files or clip types, codes matched against the design's
// captions and numbers kept as text stay as they are; a database without a
// company row gets one. False when an update failed.
bool markUpTexts(db::Database &db, const QString &markup);

// A field of the row `code` of `table` as stored; "?" when the read fails,
// which no test expects of a stored field.
QVariant fieldOf(db::Database &db, const QString &table, const QString &field, int code);
// Sets that field; false when the update failed.
bool setFieldOf(db::Database &db, const QString &table, const QString &field, const QVariant &value, int code);

} // namespace kv::test
