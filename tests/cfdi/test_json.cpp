/*
 * Checks the ordered JSON value type together with its writer and parser. Keys keep insertion
 * order, and output uses a two-space indent with CRLF line ends. Strings escape only what JSON
 * requires, numbers keep their original text, and malformed input is refused with an error
 * message. WriteJson's second argument adds a trailing CRLF after the closing brace.
 */
#include <gtest/gtest.h>

#include "cfdi/JsonWriter.h"

TEST(JsonWriter, keepsKeyOrderWithTwoBlankIndentAndCrLf) {
    TJsonValue root = TJsonValue::object();
    root.set(QStringLiteral("z"), TJsonValue::string(QStringLiteral("último")));
    root.set(QStringLiteral("a"), TJsonValue::number(0));
    // set returns a reference to the stored value, so the array is filled in place after it has
    // been inserted.
    TJsonValue &list = root.set(QStringLiteral("lista"), TJsonValue::array());
    TJsonValue row = TJsonValue::object();
    row.set(QStringLiteral("Año"), TJsonValue::string(QStringLiteral("2024")));
    list.append(row);
    list.append(TJsonValue::string(QStringLiteral("x")));
    root.set(QStringLiteral("vacio"), TJsonValue::object());
    root.set(QStringLiteral("nada"), TJsonValue::array());
    // Setting an existing key replaces its value but keeps its position, so "a" stays second. A
    // number built from text keeps "1.5" as written.
    root.set(QStringLiteral("a"), TJsonValue::number(QStringLiteral("1.5"))); // replaced in place
    const QByteArray expected = "{\r\n"
                                "  \"z\": \"\xC3\xBAltimo\",\r\n"
                                "  \"a\": 1.5,\r\n"
                                "  \"lista\": [\r\n"
                                "    {\r\n"
                                "      \"A\xC3\xB1o\": \"2024\"\r\n"
                                "    },\r\n"
                                "    \"x\"\r\n"
                                "  ],\r\n"
                                "  \"vacio\": {},\r\n"
                                "  \"nada\": []\r\n"
                                "}";
    EXPECT_EQ(WriteJson(root, false), expected);
    EXPECT_EQ(WriteJson(root, true), expected + "\r\n");
}

TEST(JsonWriter, escapesOnlyWhatJsonRequires) {
    const QString text = QStringLiteral("a\"b\\c/d\r\n\te\x01 & <f> +=");
    const QByteArray out = WriteJson(TJsonValue::string(text), false);
    EXPECT_EQ(out, QByteArray("\"a\\\"b\\\\c/d\\r\\n\\te\\u0001 & <f> +=\""));
    TJsonValue back;
    ASSERT_TRUE(ParseJson(out, back));
    EXPECT_EQ(back.text(), text);
}

// "-12.50e3" must come back exactly as written, and a surrogate-pair escape must combine into one
// character.
TEST(JsonWriter, parseAndWriteRoundTripsKeyOrderAndNumbers) {
    const QByteArray text = "{\"PAC\": {\"usuario\": \"u\", \"pass\": \"p\", \"produccion\": \"NO\"}, "
                            "\"n\": -12.50e3, \"t\": true, \"f\": false, \"z\": null, \"emoji\": \"\\ud83d\\ude00\"}";
    TJsonValue doc;
    ASSERT_TRUE(ParseJson(text, doc));
    ASSERT_TRUE(doc.isObject());
    EXPECT_EQ(doc.keys(), (std::vector<QString>{QStringLiteral("PAC"), QStringLiteral("n"), QStringLiteral("t"),
                                                QStringLiteral("f"), QStringLiteral("z"), QStringLiteral("emoji")}));
    EXPECT_EQ(doc.find(QStringLiteral("n"))->text(), QStringLiteral("-12.50e3"));
    EXPECT_TRUE(doc.find(QStringLiteral("z"))->isNull());
    EXPECT_EQ(doc.find(QStringLiteral("emoji"))->text(), QString::fromUtf8("\xF0\x9F\x98\x80"));
    TJsonValue again;
    // Writing, reparsing and writing again gives identical bytes, so key order and number text
    // survive a round trip.
    ASSERT_TRUE(ParseJson(WriteJson(doc, true), again));
    EXPECT_EQ(WriteJson(again, true), WriteJson(doc, true));
}

TEST(JsonWriter, malformedInputIsRefused) {
    // Among others: trailing comma, missing colon, two top-level values, an unknown escape, a bare
    // minus and "1." with no digits after the point. Every one must fail and set a non-empty
    // error.
    for (const char *bad : {"", "{", "{\"a\" 1}", "{\"a\": 1,}", "[1 2]", "\"open", "{\"a\": tru}", "01x", "{} {}",
                            "{\"a\": \"\\q\"}", "-", "1."}) {
        TJsonValue v;
        QString error;
        EXPECT_FALSE(ParseJson(QByteArray(bad), v, &error)) << bad;
        EXPECT_FALSE(error.isEmpty()) << bad;
    }
}
