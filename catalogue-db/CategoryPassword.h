#pragma once

// Category passwords: kept as a salted PBKDF2-SHA256 hash, compared in
// constant time. A stored value that is not a hash (files written before
// hashing) is compared as clear text, also in constant time.

#include "platform/Result.h"
#include "platform/db/Database.h"

#include <QByteArray>
#include <QString>

namespace kv::catalogue {

QByteArray Pbkdf2Sha256(const QByteArray &password, const QByteArray &salt, int iterations, int length);
bool ConstantTimeEquals(const QByteArray &a, const QByteArray &b);

// The iteration count every stored hash is made with. A check derives with
// this count only: a count read from the file would let a hostile catalogue
// make one check cost seconds.
inline constexpr int kPasswordHashIterations = 120000;

// "pbkdf2-sha256$<iterations>$<salt base64>$<hash base64>" with a fresh salt,
// over the password's UTF-8 bytes.
QString HashPassword(const QString &password);
// A stored value in that form with our iteration count and hash length.
bool IsPasswordHash(const QString &stored);
// Whether `typed` is the password `stored` keeps. A value in the hash's form
// that is not one of ours (another count, another hash length, no base64) is
// refused without deriving anything; any other value is an older file's
// clear text.
bool VerifyPassword(const QString &stored, const QString &typed);

// The set mode of the password dialog: both entries trimmed, letter case counts.
bool PasswordsMatch(const QString &password, const QString &confirm);
QString passwordMismatchText(); // "Password & Confirm Password Does Not Match"
QString passwordMismatchTitle(); // "Password Does Not Match"

// Whether the item import must ask for this category's password: false for
// a category that is not there or not protected. A failed read is the error,
// never "not protected".
Result<bool> CategoryIsProtected(db::Database &db, int categoryCode);
// True when the category needs no password (missing or unprotected) or when
// the typed text, trimmed, is its password. A Null stored password is empty.
// A failed read is the error: the caller refuses entry, whatever was typed.
Result<bool> CheckCategoryPassword(db::Database &db, int categoryCode, const QString &typed);

} // namespace kv::catalogue
