/*
 * Checks kv::Result with a move-only value, with void, and with an Error whose number is 0. made
 * and done each return either an Error or a value from one flag or number. The slots check ok(),
 * the bool conversion and error() on both outcomes, and that the value can be moved out.
 */
#include "platform/Result.h"

#include <QTest>

#include <memory>

using namespace kv;

namespace {

Result<std::unique_ptr<int>> made(bool ok)
{
    if (!ok)
        return Error{7, QStringLiteral("not made")};
    return std::make_unique<int>(42);
}

Result<void> done(int number)
{
    if (number != 0)
        return Error{number, QStringLiteral("failed")};
    return {};
}

} // namespace

class TestResult : public QObject
{
    Q_OBJECT

private slots:
    void valueOrError();
    void voidResult();
    void anErrorWithoutNumberStillFails();
};

void TestResult::valueOrError()
{
    auto good = made(true);
    QVERIFY(good.ok());
    QVERIFY(bool(good));
    // On success, error() still answers: number 0 and an empty description.
    QCOMPARE(good.error().number, 0);
    QVERIFY(good.error().description.isEmpty());
    // A move-only value can be taken out.
    std::unique_ptr<int> taken = std::move(good).value();
    QCOMPARE(*taken, 42);

    const auto bad = made(false);
    QVERIFY(!bad.ok());
    QVERIFY(!bad);
    QCOMPARE(bad.error().number, 7);
    QCOMPARE(bad.error().description, QStringLiteral("not made"));
    QVERIFY(bool(bad.error())); // an Error is true when it is one
}

void TestResult::voidResult()
{
    QVERIFY(done(0));
    QCOMPARE(done(0).error().number, 0);
    const auto failed = done(3051);
    QVERIFY(!failed);
    QCOMPARE(failed.error().number, 3051);
    QCOMPARE(failed.error().description, QStringLiteral("failed"));
}

void TestResult::anErrorWithoutNumberStillFails()
{
    const Result<void> plain{Error{0, QStringLiteral("no number")}};
    QVERIFY(!plain);
    // An Error made with number 0 reads back as kUnnumbered, so the Result still counts as failed.
    QCOMPARE(plain.error().number, int(Error::kUnnumbered));
    const Result<QString> valued{Error{0, QStringLiteral("no number")}};
    QVERIFY(!valued);
    QCOMPARE(valued.error().description, QStringLiteral("no number"));
}

QTEST_GUILESS_MAIN(TestResult)
#include "tst_result.moc"
