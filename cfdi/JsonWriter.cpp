/*
 * Builds, writes and reads JSON documents whose object keys stay in the order they were added.
 * TJsonValue keeps a type tag and a text for scalars: the string itself, a number's literal, or
 * "true"/"false". It also keeps two parallel vectors, keys and their values for an object and
 * values only for an array. WriteJson walks that tree recursively into fixed-format UTF-8 bytes,
 * and ParseJson runs a recursive-descent Parser over the decoded text back into the same tree. A
 * document read and written again therefore keeps its key order and its number literals.
 */
#include "cfdi/JsonWriter.h"

TJsonValue TJsonValue::string(const QString &text) {
    TJsonValue v;
    v.m_type = Type::String;
    v.m_text = text;
    return v;
}

// The literal is stored as given and written back verbatim, so the caller must pass valid JSON
// number text; "1.50" stays "1.50" and does not become 1.5.
TJsonValue TJsonValue::number(const QString &literal) {
    TJsonValue v;
    v.m_type = Type::Number;
    v.m_text = literal;
    return v;
}

// Stored as the decimal text of the value, so -12 becomes the literal "-12".
TJsonValue TJsonValue::number(qint64 value) {
    return number(QString::number(value));
}

// Flags keep their literal in m_text so the writer can emit them exactly as it emits numbers.
TJsonValue TJsonValue::boolean(bool value) {
    TJsonValue v;
    v.m_type = Type::Bool;
    v.m_text = value ? QStringLiteral("true") : QStringLiteral("false");
    return v;
}

TJsonValue TJsonValue::object() {
    TJsonValue v;
    v.m_type = Type::Object;
    return v;
}

TJsonValue TJsonValue::array() {
    TJsonValue v;
    v.m_type = Type::Array;
    return v;
}

// A linear search over the keys: an existing key is overwritten at its original position, which
// keeps the order, and a new key goes last. The returned reference points into m_items and stays
// valid only until another element is added to this value. Parsing {"a":1,"b":2,"a":3} through
// here gives keys a and b, with a holding 3.
TJsonValue &TJsonValue::set(const QString &key, const TJsonValue &value) {
    for (std::size_t i = 0; i < m_keys.size(); ++i) {
        if (m_keys[i] == key) {
            m_items[i] = value;
            return m_items[i];
        }
    }
    m_keys.push_back(key);
    m_items.push_back(value);
    return m_items.back();
}

// Returns the address of the value stored under key, or nullptr when the key is absent; the
// pointer has the same lifetime as the reference from set.
const TJsonValue *TJsonValue::find(const QString &key) const {
    for (std::size_t i = 0; i < m_keys.size(); ++i)
        if (m_keys[i] == key)
            return &m_items[i];
    return nullptr;
}

// Reuses the const search and removes const from its result, which is allowed because this object
// is itself non-const.
TJsonValue *TJsonValue::find(const QString &key) {
    return const_cast<TJsonValue *>(static_cast<const TJsonValue *>(this)->find(key));
}

// Adds to the values only and leaves the keys untouched, so it is for arrays.
TJsonValue &TJsonValue::append(const TJsonValue &value) {
    m_items.push_back(value);
    return m_items.back();
}

namespace {
void writeString(QByteArray &out, const QString &text) {
    QString escaped;
    escaped.reserve(text.size() + 2);
    escaped += u'"';
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"':
            escaped += QStringLiteral("\\\"");
            break;
        case '\\':
            escaped += QStringLiteral("\\\\");
            break;
        case '\b':
            escaped += QStringLiteral("\\b");
            break;
        case '\f':
            escaped += QStringLiteral("\\f");
            break;
        case '\n':
            escaped += QStringLiteral("\\n");
            break;
        case '\r':
            escaped += QStringLiteral("\\r");
            break;
        case '\t':
            escaped += QStringLiteral("\\t");
            break;
        default:
            if (c.unicode() < 0x20)
                escaped += QStringLiteral("\\u%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0'));
            else
                escaped += c;
        }
    }
    escaped += u'"';
    out += escaped.toUtf8();
}

// Members are indented two blanks per level and their closing bracket one level less. Empty
// containers stay as {} or []; others put each member on its own CR LF line, with a comma after
// all but the last. For {"a":[1]} at depth 0 the lines are "{", then two blanks and "a": [, then
// four blanks and 1, then two blanks and ], then "}" with no line end after it.
void writeValue(QByteArray &out, const TJsonValue &v, int depth) {
    const QByteArray indent(2 * (depth + 1), ' ');
    const QByteArray closing(2 * depth, ' ');
    switch (v.type()) {
    case TJsonValue::Type::Null:
        out += "null";
        return;
    case TJsonValue::Type::Bool:
    case TJsonValue::Type::Number:
        // Booleans and numbers are written from their stored literal, without quotes.
        out += v.text().toUtf8();
        return;
    case TJsonValue::Type::String:
        writeString(out, v.text());
        return;
    case TJsonValue::Type::Object:
        if (v.keys().empty()) {
            out += "{}";
            return;
        }
        out += "{\r\n";
        for (std::size_t i = 0; i < v.keys().size(); ++i) {
            out += indent;
            writeString(out, v.keys()[i]);
            out += ": ";
            writeValue(out, v.items()[i], depth + 1);
            out += i + 1 < v.keys().size() ? ",\r\n" : "\r\n";
        }
        out += closing + '}';
        return;
    case TJsonValue::Type::Array:
        if (v.items().empty()) {
            out += "[]";
            return;
        }
        out += "[\r\n";
        for (std::size_t i = 0; i < v.items().size(); ++i) {
            out += indent;
            writeValue(out, v.items()[i], depth + 1);
            out += i + 1 < v.items().size() ? ",\r\n" : "\r\n";
        }
        out += closing + ']';
        return;
    }
}

// A recursive-descent parser over UTF-16 text. i is the read position; each rule advances it past
// what it consumed and leaves the surrounding whitespace to the callers' skip calls.
class Parser {
public:
    explicit Parser(const QString &text) : s(text) {}

    // Accepts exactly one value with optional whitespace around it; anything left after it, such
    // as a second value, is an error.
    bool document(TJsonValue &out) {
        skip();
        if (!value(out, 0))
            return false;
        skip();
        if (i != s.size())
            return fail(QStringLiteral("texto después del documento"));
        return true;
    }
    QString error;

private:
    // Keeps only the first message, so the reported position is where parsing first stopped while
    // the failure unwinds through the enclosing rules. The position counts UTF-16 units of the
    // decoded text.
    bool fail(const QString &what) {
        if (error.isEmpty())
            error = QStringLiteral("JSON no válido en la posición %1: %2").arg(i).arg(what);
        return false;
    }
    void skip() {
        while (i < s.size() && (s[i] == u' ' || s[i] == u'\t' || s[i] == u'\r' || s[i] == u'\n'))
            ++i;
    }
    bool literal(const char *word) {
        const QString w = QString::fromLatin1(word);
        if (s.mid(i, w.size()) != w)
            return fail(QStringLiteral("se esperaba ") + w);
        i += w.size();
        return true;
    }
    // Dispatches on the first character, and the depth cap of 512 bounds recursion. A t, f or n
    // that does not begin its full literal fails in literal, and anything else is tried as a
    // number.
    bool value(TJsonValue &out, int depth) {
        if (depth > 512)
            return fail(QStringLiteral("demasiado anidado"));
        if (i >= s.size())
            return fail(QStringLiteral("fin inesperado"));
        const QChar c = s[i];
        if (c == u'{')
            return object(out, depth);
        if (c == u'[')
            return array(out, depth);
        if (c == u'"') {
            QString text;
            if (!string(text))
                return false;
            out = TJsonValue::string(text);
            return true;
        }
        if (c == u't') {
            out = TJsonValue::boolean(true);
            return literal("true");
        }
        if (c == u'f') {
            out = TJsonValue::boolean(false);
            return literal("false");
        }
        if (c == u'n') {
            out = TJsonValue();
            return literal("null");
        }
        return number(out);
    }
    // Checks the JSON number shape (optional minus, digits, optional fraction, optional signed
    // exponent) and keeps the matched text as the literal, so "2.50e+3" is stored and later
    // written exactly as it was read.
    bool number(TJsonValue &out) {
        const qsizetype start = i;
        if (i < s.size() && s[i] == u'-')
            ++i;
        auto digits = [&] {
            const qsizetype from = i;
            while (i < s.size() && s[i] >= u'0' && s[i] <= u'9')
                ++i;
            return i > from;
        };
        if (!digits())
            return fail(QStringLiteral("valor no reconocido"));
        if (i < s.size() && s[i] == u'.') {
            ++i;
            if (!digits())
                return fail(QStringLiteral("número incompleto"));
        }
        if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
            ++i;
            if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
                ++i;
            if (!digits())
                return fail(QStringLiteral("exponente incompleto"));
        }
        out = TJsonValue::number(s.mid(start, i - start));
        return true;
    }
    bool hex4(char16_t &u) {
        if (i + 4 > s.size())
            return fail(QStringLiteral("escape \\u incompleto"));
        bool ok = false;
        u = char16_t(s.mid(i, 4).toUShort(&ok, 16));
        if (!ok)
            return fail(QStringLiteral("escape \\u no válido"));
        i += 4;
        return true;
    }
    bool string(QString &out) {
        ++i; // opening quote
        while (i < s.size()) {
            const QChar c = s[i++];
            if (c == u'"')
                return true;
            if (c.unicode() < 0x20)
                return fail(QStringLiteral("carácter de control en un texto"));
            if (c != u'\\') {
                out += c;
                continue;
            }
            // A backslash at the very end of the text leaves the loop and is reported as unclosed
            // text.
            if (i >= s.size())
                break;
            const QChar e = s[i++];
            switch (e.unicode()) {
            case '"':
                out += u'"';
                break;
            case '\\':
                out += u'\\';
                break;
            case '/':
                out += u'/';
                break;
            case 'b':
                out += u'\b';
                break;
            case 'f':
                out += u'\f';
                break;
            case 'n':
                out += u'\n';
                break;
            case 'r':
                out += u'\r';
                break;
            case 't':
                out += u'\t';
                break;
            case 'u': {
                char16_t u = 0;
                if (!hex4(u))
                    return false;
                out += QChar(u);
                break;
            }
            default:
                return fail(QStringLiteral("escape no válido"));
            }
        }
        return fail(QStringLiteral("texto sin cerrar"));
    }
    // Parses members until the closing brace. Keys go through set, so a repeated key replaces the
    // earlier value in place. After a comma another key is required, so a trailing comma fails.
    bool object(TJsonValue &out, int depth) {
        out = TJsonValue::object();
        ++i;
        skip();
        if (i < s.size() && s[i] == u'}') {
            ++i;
            return true;
        }
        while (true) {
            skip();
            if (i >= s.size() || s[i] != u'"')
                return fail(QStringLiteral("se esperaba una clave"));
            QString key;
            if (!string(key))
                return false;
            skip();
            if (i >= s.size() || s[i] != u':')
                return fail(QStringLiteral("se esperaba ':'"));
            ++i;
            skip();
            TJsonValue item;
            if (!value(item, depth + 1))
                return false;
            out.set(key, item);
            skip();
            if (i < s.size() && s[i] == u',') {
                ++i;
                continue;
            }
            if (i < s.size() && s[i] == u'}') {
                ++i;
                return true;
            }
            return fail(QStringLiteral("se esperaba ',' o '}'"));
        }
    }
    // The same loop as object without keys; each element is parsed one level deeper than its
    // array.
    bool array(TJsonValue &out, int depth) {
        out = TJsonValue::array();
        ++i;
        skip();
        if (i < s.size() && s[i] == u']') {
            ++i;
            return true;
        }
        while (true) {
            skip();
            TJsonValue item;
            if (!value(item, depth + 1))
                return false;
            out.append(item);
            skip();
            if (i < s.size() && s[i] == u',') {
                ++i;
                continue;
            }
            if (i < s.size() && s[i] == u']') {
                ++i;
                return true;
            }
            return fail(QStringLiteral("se esperaba ',' o ']'"));
        }
    }

    QString s;
    qsizetype i = 0;
};
} // namespace

// finalLineBreak only adds CR LF after the top-level value; the writer itself never ends with a
// line break.
QByteArray WriteJson(const TJsonValue &value, bool finalLineBreak) {
    QByteArray out;
    writeValue(out, value, 0);
    if (finalLineBreak)
        out += "\r\n";
    return out;
}

// A leading UTF-8 byte order mark is dropped before decoding. Parsing fills a local value, so out
// is left unchanged on malformed input, and error is filled only when a pointer is given.
bool ParseJson(const QByteArray &utf8, TJsonValue &out, QString *error) {
    QByteArray data = utf8;
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    Parser p(QString::fromUtf8(data));
    TJsonValue v;
    if (!p.document(v)) {
        if (error)
            *error = p.error;
        return false;
    }
    out = v;
    return true;
}
