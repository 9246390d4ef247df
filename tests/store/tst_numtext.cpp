/*
 * Checks the conversions between text and numbers with tables of inputs and expected results. Qt
 * Test runs a slot once for each row its matching _data slot adds. The two parsers treat bad input
 * differently: one reports that there is no value, the other falls back to the number at the start
 * of the text, or to 0. The printing tests go the other way and also read the float text back.
 */
#include "store/numtext.h"
#include "testmain.h"

#include <QTest>

using namespace kv;

class TestNumText : public QObject {
    Q_OBJECT
  private slots:
    void toInt16_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("value");
        QTest::newRow("plain") << "1815" << true << 1815;
        // Ties go to the even neighbour, so 100.5 gives 100 while 101.5 gives 102; adding 0.5 and
        // truncating would give 101 for the first.
        QTest::newRow("half down to even") << "100.5" << true << 100;
        QTest::newRow("half up to even") << "101.5" << true << 102;
        QTest::newRow("negative half") << "-2.5" << true << -2;
        QTest::newRow("blanks around") << "  42 " << true << 42;
        QTest::newRow("plus sign") << "+7" << true << 7;
        QTest::newRow("exponent") << "1.5e3" << true << 1500;
        QTest::newRow("largest") << "32767" << true << 32767;
        QTest::newRow("smallest") << "-32768" << true << -32768;
        QTest::newRow("-32768.5 rounds to even inside range") << "-32768.5" << true << -32768;
        // The range applies after rounding: 32767.5 goes to the even 32768, one too many, while
        // -32768.5 above lands on -32768 and fits.
        QTest::newRow("32767.5 rounds out of range") << "32767.5" << false << 0;
        QTest::newRow("below range") << "-32769" << false << 0;
        // Narrowing such a value to an integer before the range test would be undefined behaviour.
        QTest::newRow("far out of range") << "1e300" << false << 0;
        QTest::newRow("empty") << "" << false << 0;
        QTest::newRow("blank") << "   " << false << 0;
        QTest::newRow("letters") << "abc" << false << 0;
        QTest::newRow("trailing junk") << "12abc" << false << 0;
        QTest::newRow("lone sign") << "-" << false << 0;
        QTest::newRow("lone point") << "." << false << 0;
        // Parsers such as strtod accept this word and nan as numbers, so a successful parse alone
        // is not enough.
        QTest::newRow("inf") << "inf" << false << 0;
        QTest::newRow("nan") << "nan" << false << 0;
        QTest::newRow("comma decimal") << "1,5" << false << 0;
    }
    void toInt16() {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(int, value);
        const auto result = kv::toInt16(text);
        // A mismatch leaves the slot here, so the result is dereferenced below only when it holds
        // a value. Rows that expect failure carry an unused 0.
        QCOMPARE(result.has_value(), ok);
        if (ok)
            QCOMPARE(int(*result), value);
    }

    void numericValue_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("empty is 0") << "" << 0.0;
        QTest::newRow("integer") << "60" << 60.0;
        QTest::newRow("negative") << "-2" << -2.0;
        QTest::newRow("leading blanks") << "  55" << 55.0;
        QTest::newRow("number at start") << "12abc" << 12.0;
        QTest::newRow("no number") << "abc" << 0.0;
        QTest::newRow("fraction") << "2.5" << 2.5;
        // An exponent mark with no digits after it is not part of the number, so reading stops at
        // 3.
        QTest::newRow("dangling exponent") << "3e" << 3.0;
    }
    void numericValue() {
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(kv::numericValue(text), value);
    }

    void shortestText_data() {
        QTest::addColumn<float>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 1815.0f << "1815";
        QTest::newRow("half") << 1522.5f << "1522.5";
        QTest::newRow("zero") << 0.0f << "0";
        // The sign of zero is dropped, which is why the read-back check below expects plain 0 for
        // this row.
        QTest::newRow("negative zero") << -0.0f << "0";
        QTest::newRow("negative") << -300.0f << "-300";
        // 0.1f widened to double is about 0.100000001, so the digits must be chosen for single
        // precision.
        QTest::newRow("single precision tenth") << 0.1f << "0.1";
        QTest::newRow("large, no exponent") << 1.0e10f << "10000000000";
        QTest::newRow("twips of a pixel") << 7.5f << "7.5";
    }
    void shortestText() {
        QFETCH(float, value);
        QFETCH(QString, text);
        QCOMPARE(kv::shortestText(value), text);
        // The text reads back as the same single-precision value.
        QCOMPARE(text.toFloat(), value == 0 ? 0.0f : value);
    }

    // Passes double literals instead of floats; whole values still print without a decimal point.
    void shortestTextOfDouble() {
        QCOMPARE(kv::shortestText(55.0), QStringLiteral("55"));
        QCOMPARE(kv::shortestText(-3.0), QStringLiteral("-3"));
    }
};

KV_TEST_APPLESS_MAIN(TestNumText)
#include "tst_numtext.moc"
