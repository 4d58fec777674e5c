/*
 * Makes and checks the marks. A mark is ten letters drawn from the system's random source,
 * followed by six check letters that a SHA-256 of the kind, those ten and the owner gives.
 * isWorkMark works the check out again from the mark's first ten letters and compares it with the
 * last six.
 */
#include "platform/WorkMarks.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <algorithm>

namespace kv::platform {

namespace {

constexpr int kRandomLength = 10;
constexpr int kCheckLength = kWorkMarkLength - kRandomLength;
constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr int kLetterCount = int(sizeof kLetters) - 1;

QByteArray checkOf(QByteArrayView random, QByteArrayView kind, QByteArrayView owner)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(kind);
    hash.addData(random);
    hash.addData(owner);
    const QByteArray sum = hash.result();
    QByteArray check;
    for (int i = 0; i < kCheckLength; ++i)
        check += kLetters[uchar(sum.at(i)) % kLetterCount];
    return check;
}

} // namespace

QByteArray newWorkMark(QByteArrayView kind, QByteArrayView owner)
{
    quint32 numbers[kRandomLength];
    QRandomGenerator::system()->fillRange(numbers);
    QByteArray random;
    for (const quint32 n : numbers)
        random += kLetters[n % kLetterCount];
    return random + checkOf(random, kind, owner);
}

bool isWorkMark(QByteArrayView mark, QByteArrayView kind, QByteArrayView owner)
{
    if (mark.size() != kWorkMarkLength)
        return false;
    // Any byte outside the 36 letters and digits refuses the mark before anything is hashed.
    if (!std::all_of(mark.begin(), mark.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }))
        return false;
    return mark.sliced(kRandomLength) == checkOf(mark.first(kRandomLength), kind, owner);
}

} // namespace kv::platform
