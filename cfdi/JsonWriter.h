#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

// A JSON value that keeps the order of its keys, and a writer whose bytes are fixed:
// two-blank indentation, "key": value, CR LF line ends, non-ASCII text as UTF-8.
// QJsonObject sorts keys, so the provider's request is built with this instead.
class TJsonValue {
public:
    enum class Type { Null, Bool, Number, String, Object, Array };

    TJsonValue() = default;
    static TJsonValue string(const QString &text);
    // A number written exactly as given ("0", "2024", "1.5").
    static TJsonValue number(const QString &literal);
    static TJsonValue number(qint64 value);
    static TJsonValue boolean(bool value);
    static TJsonValue object();
    static TJsonValue array();

    Type type() const { return m_type; }
    bool isNull() const { return m_type == Type::Null; }
    bool isObject() const { return m_type == Type::Object; }
    bool isArray() const { return m_type == Type::Array; }
    // The text of a string, the literal of a number, "true"/"false" for a flag.
    QString text() const { return m_text; }

    // Object: sets a key in place, or appends it when new; returns the stored value.
    TJsonValue &set(const QString &key, const TJsonValue &value);
    const TJsonValue *find(const QString &key) const;
    TJsonValue *find(const QString &key);
    const std::vector<QString> &keys() const { return m_keys; }

    // Array (and the values of an object, in key order).
    TJsonValue &append(const TJsonValue &value);
    const std::vector<TJsonValue> &items() const { return m_items; }
    std::size_t size() const { return m_items.size(); }

private:
    Type m_type = Type::Null;
    QString m_text;
    std::vector<QString> m_keys;
    std::vector<TJsonValue> m_items;
};

// The document over several lines; finalLineBreak adds CR LF after the closing bracket.
QByteArray WriteJson(const TJsonValue &value, bool finalLineBreak);
// Parses UTF-8 JSON keeping key order; false with a message on malformed input.
bool ParseJson(const QByteArray &utf8, TJsonValue &out, QString *error = nullptr);
