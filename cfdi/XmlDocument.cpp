/*
 * Provides a small element tree with sorted attributes, a writer that serializes it in a fixed
 * layout, and a reader that parses such documents back. TXmlElement keeps its attributes in one
 * order, shorter names first and then by code unit, so writing the same tree always gives the same
 * bytes. Each element owns its children through unique_ptr. The Reader walks the decoded text with
 * a single position, keeps a stack of open elements as raw pointers into the tree it is building,
 * and records the first problem in m_error, which stops the loop. ParseXmlDocument decodes UTF-8,
 * drops a leading BOM and hands the text to the Reader.
 */
#include "cfdi/XmlDocument.h"

#include <QStringDecoder>
#include <algorithm>

namespace {
// Length decides first, so "Total" (5) sorts before "Moneda" (6); only names of equal length are
// compared by code unit.
bool attributeBefore(QStringView a, QStringView b) {
    if (a.size() != b.size())
        return a.size() < b.size();
    return a.compare(b, Qt::CaseSensitive) < 0;
}

// Single quotes are written as they are because values are always enclosed in double quotes. Tab,
// LF and CR are escaped so that a reader's normalization of literal ones into blanks, as readValue
// does, leaves them intact.
void appendEscaped(QString &out, const QString &value) {
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        case '\t':
            out += QLatin1String("&#x9;");
            break;
        case '\n':
            out += QLatin1String("&#xA;");
            break;
        case '\r':
            out += QLatin1String("&#xD;");
            break;
        default:
            // XML cannot carry other control characters nor U+FFFE and U+FFFF, not even as
            // references; a blank keeps the document readable by the tax authority.
            if (c.unicode() < 0x20 || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF)
                out += QLatin1Char(' ');
            else
                out += c;
        }
    }
}

// Recurses once per nesting level with two blanks of indent each; attributes come out in their
// stored order, already sorted by attributeBefore.
void writeElement(QString &out, const TXmlElement &element, int depth) {
    out += QString(depth * 2, QLatin1Char(' '));
    out += QLatin1Char('<');
    out += element.name();
    for (const auto &[name, value] : element.attributes()) {
        out += QLatin1Char(' ');
        out += name;
        out += QLatin1String("=\"");
        appendEscaped(out, value);
        out += QLatin1Char('"');
    }
    if (!element.hasChildren()) {
        out += QLatin1String("/>\r\n");
        return;
    }
    out += QLatin1String(">\r\n");
    for (const auto &child : element.children())
        writeElement(out, *child, depth + 1);
    out += QString(depth * 2, QLatin1Char(' '));
    out += QLatin1String("</");
    out += element.name();
    out += QLatin1String(">\r\n");
}
} // namespace

void TXmlElement::setAttribute(const QString &name, const QString &value) {
    // lower_bound finds the sorted insertion point. An equal name there is overwritten in place;
    // otherwise the insert keeps the order that find relies on.
    auto it = std::lower_bound(m_attributes.begin(), m_attributes.end(), name,
                               [](const Attribute &a, const QString &n) { return attributeBefore(a.first, n); });
    if (it != m_attributes.end() && it->first == name)
        it->second = value;
    else
        m_attributes.insert(it, {name, value});
}

const TXmlElement::Attribute *TXmlElement::find(QStringView name) const {
    // The binary search holds only because every way in (setAttribute and setAttributes) keeps
    // m_attributes sorted.
    auto it = std::lower_bound(m_attributes.begin(), m_attributes.end(), name,
                               [](const Attribute &a, QStringView n) { return attributeBefore(a.first, n); });
    return it != m_attributes.end() && it->first == name ? &*it : nullptr;
}

void TXmlElement::setAttributes(std::vector<Attribute> attributes) {
    // std::sort is not stable, but equal names still end up adjacent, which the Reader's duplicate
    // check needs.
    m_attributes = std::move(attributes);
    std::sort(m_attributes.begin(), m_attributes.end(),
              [](const Attribute &a, const Attribute &b) { return attributeBefore(a.first, b.first); });
}

bool TXmlElement::hasAttribute(QStringView name) const {
    return find(name) != nullptr;
}

const QString *TXmlElement::findAttribute(QStringView name) const {
    const Attribute *a = find(name);
    return a ? &a->second : nullptr;
}

QString TXmlElement::attribute(QStringView name) const {
    const Attribute *a = find(name);
    return a ? a->second : QString();
}

TXmlElement &TXmlElement::appendChild(std::unique_ptr<TXmlElement> child) {
    // The reference stays valid after later appends because the vector moves only the unique_ptrs,
    // never the elements they point to.
    m_children.push_back(std::move(child));
    return *m_children.back();
}

TXmlElement &TXmlElement::appendChild(const QString &name) {
    return appendChild(std::make_unique<TXmlElement>(name));
}

const TXmlElement *TXmlElement::firstChild(QStringView name) const {
    for (const auto &child : m_children)
        if (child->name() == name)
            return child.get();
    return nullptr;
}

QByteArray WriteXmlDocument(const TXmlElement &root) {
    QString out;
    out.reserve(4096);
    // The reserve only sets a starting capacity; larger documents grow the buffer as needed.
    out += QLatin1String("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n");
    writeElement(out, root, 0);
    return out.toUtf8();
}

namespace {
// A reader for the documents this system writes: UTF-8, elements and attributes; the
// declaration, comments, processing instructions and text between elements are skipped.
// It checks what makes a document well-formed for that purpose (matching tags, one root,
// quoted values, known entities, unique attributes) and refuses a DOCTYPE.
class Reader {
public:
    explicit Reader(QStringView text) : m_text(text) {}

    // root owns the tree; open holds raw pointers to the elements still waiting for their closing
    // tag, innermost last. Those pointers stay valid after the unique_ptr is moved into root or a
    // parent, because the element itself does not move.
    std::unique_ptr<TXmlElement> parse(QString *error) {
        std::unique_ptr<TXmlElement> root;
        std::vector<TXmlElement *> open;
        while (m_error.isEmpty() && m_pos < m_text.size()) {
            if (peek() != u'<') {
                const qsizetype lt = m_text.indexOf(u'<', m_pos);
                // Non-blank text is accepted only inside an element, where it is dropped. Text
                // before the root or after it has closed fails; when no '<' remains, the rest of
                // the text is checked.
                if (open.empty() && !m_text.mid(m_pos, lt < 0 ? -1 : lt - m_pos).trimmed().isEmpty())
                    return fail(error, QStringLiteral("texto fuera del elemento raíz"));
                m_pos = lt < 0 ? m_text.size() : lt;
                continue;
            }
            if (startsWith(u"<?")) {
                skipPast(u"?>");
            } else if (startsWith(u"<!--")) {
                skipPast(u"-->");
            } else if (startsWith(u"<![CDATA[")) {
                skipPast(u"]]>");
            } else if (startsWith(u"<!")) {
                // Any other "<!" construct, such as a DOCTYPE, is refused rather than skipped.
                return fail(error, QStringLiteral("declaración no admitida"));
            } else if (startsWith(u"</")) {
                m_pos += 2;
                const QStringView name = readName();
                skipBlanks();
                // The name must match the innermost open element exactly, e.g. "</cfdi:Concepto>"
                // closes only "cfdi:Concepto".
                if (!expect(u'>') || open.empty() || open.back()->name() != name)
                    return fail(error, QStringLiteral("etiqueta de cierre inesperada"));
                open.pop_back();
            } else {
                ++m_pos;
                bool empty = false;
                auto element = readElement(empty);
                // readElement has already set m_error, and the checks after the loop report it.
                if (!element)
                    break;
                TXmlElement *raw = element.get();
                // With nothing open, the element is the root, and a second one after the first has
                // closed is refused; "/>" elements are never pushed onto open.
                if (open.empty()) {
                    if (root)
                        return fail(error, QStringLiteral("más de un elemento raíz"));
                    root = std::move(element);
                } else {
                    open.back()->appendChild(std::move(element));
                }
                if (!empty)
                    open.push_back(raw);
            }
        }
        // These checks run only when no earlier error was recorded, so the first problem is the
        // one reported.
        if (m_error.isEmpty() && !open.empty())
            m_error = QStringLiteral("el documento termina antes de cerrar ") + open.back()->name();
        if (m_error.isEmpty() && !root)
            m_error = QStringLiteral("documento vacío");
        if (!m_error.isEmpty())
            return fail(error, m_error);
        return root;
    }

private:
    std::unique_ptr<TXmlElement> fail(QString *error, const QString &message) {
        if (error)
            *error = message + QStringLiteral(" (posición %1)").arg(m_pos);
        return nullptr;
    }
    QChar peek() const { return m_pos < m_text.size() ? m_text[m_pos] : QChar(); }
    bool startsWith(QStringView s) const { return m_text.mid(m_pos).startsWith(s); }
    static bool blank(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }
    void skipBlanks() {
        while (m_pos < m_text.size() && blank(m_text[m_pos]))
            ++m_pos;
    }
    void skipPast(QStringView end) {
        const qsizetype at = m_text.indexOf(end, m_pos);
        if (at < 0)
            m_error = QStringLiteral("sección sin cerrar");
        m_pos = at < 0 ? m_text.size() : at + end.size();
    }
    bool expect(QChar c) {
        if (peek() != c)
            return false;
        ++m_pos;
        return true;
    }
    QStringView readName() {
        const qsizetype start = m_pos;
        while (m_pos < m_text.size()) {
            const QChar c = m_text[m_pos];
            if (blank(c) || c == u'/' || c == u'>' || c == u'=' || c == u'<' || c == u'"' || c == u'\'')
                break;
            ++m_pos;
        }
        return m_text.mid(start, m_pos - start);
    }
    // Names repeat on every line of a document: share one copy of each.
    QString shared(QStringView name) {
        // A linear search; the returned QString shares its data with the stored copy under Qt's
        // implicit sharing.
        for (const QString &n : m_names)
            if (n == name)
                return n;
        m_names.push_back(name.toString());
        return m_names.back();
    }

    std::unique_ptr<TXmlElement> readElement(bool &empty) {
        const QStringView name = readName();
        if (name.isEmpty()) {
            m_error = QStringLiteral("elemento sin nombre");
            return nullptr;
        }
        auto element = std::make_unique<TXmlElement>(shared(name));
        std::vector<TXmlElement::Attribute> attributes;
        for (;;) {
            // An empty name at this point (at a quote, at '=', or at the end of the text) is
            // reported as a malformed attribute, which also ends the loop at the end of input.
            const qsizetype before = m_pos;
            skipBlanks();
            if (expect(u'>'))
                break;
            if (startsWith(u"/>")) {
                m_pos += 2;
                empty = true;
                break;
            }
            const QStringView attribute = readName();
            if (attribute.isEmpty() || m_pos == before) {
                m_error = QStringLiteral("atributo mal formado en ") + name.toString();
                return nullptr;
            }
            skipBlanks();
            if (!expect(u'=')) {
                m_error = QStringLiteral("falta '=' en ") + attribute.toString();
                return nullptr;
            }
            skipBlanks();
            QString value;
            if (!readValue(value))
                return nullptr;
            attributes.emplace_back(shared(attribute), std::move(value));
        }
        // After sorting, any repeated name sits next to its twin, so comparing neighbours is
        // enough to find it.
        element->setAttributes(std::move(attributes));
        const auto &sorted = element->attributes();
        for (size_t i = 1; i < sorted.size(); ++i)
            if (sorted[i].first == sorted[i - 1].first) {
                m_error = QStringLiteral("atributo repetido ") + sorted[i].first;
                return nullptr;
            }
        return element;
    }

    // A quoted value with its references undone; literal blanks, tabs and line breaks become
    // blanks as the XML standard asks (CR LF counting as one).
    bool readValue(QString &value) {
        const QChar quote = peek();
        if (quote != u'"' && quote != u'\'') {
            m_error = QStringLiteral("valor sin comillas");
            return false;
        }
        ++m_pos;
        const qsizetype end = m_text.indexOf(quote, m_pos);
        if (end < 0) {
            m_error = QStringLiteral("valor sin cerrar");
            return false;
        }
        const QStringView raw = m_text.mid(m_pos, end - m_pos);
        m_pos = end + 1;
        // Most values hold none of these characters, so they are copied whole. A '<' sends the
        // value to the slow path only so that it can be rejected there.
        bool plain = true;
        for (const QChar c : raw)
            if (c == u'&' || c == u'<' || c == u'\t' || c == u'\n' || c == u'\r') {
                plain = false;
                break;
            }
        if (plain) {
            value = raw.toString();
            return true;
        }
        value.reserve(raw.size());
        for (qsizetype i = 0; i < raw.size(); ++i) {
            const QChar c = raw[i];
            if (c == u'<') {
                m_error = QStringLiteral("'<' dentro de un valor");
                return false;
            }
            if (c == u'\r') {
                // CR LF counts as one line break, so "a\r\nb" becomes "a b".
                if (i + 1 < raw.size() && raw[i + 1] == u'\n')
                    ++i;
                value += u' ';
            } else if (c == u'\t' || c == u'\n') {
                value += u' ';
            } else if (c == u'&') {
                // The text between '&' and the next ';' is the reference, e.g. "a&amp;b" gives
                // "a&b". Setting i to the ';' lets the loop's increment resume after it, and a
                // missing ';' fails.
                const qsizetype semi = raw.indexOf(u';', i);
                if (semi < 0 || !appendReference(raw.mid(i + 1, semi - i - 1), value))
                    return false;
                i = semi;
            } else {
                value += c;
            }
        }
        return true;
    }

    bool appendReference(QStringView ref, QString &value) {
        if (ref == u"amp")
            value += u'&';
        else if (ref == u"lt")
            value += u'<';
        else if (ref == u"gt")
            value += u'>';
        else if (ref == u"quot")
            value += u'"';
        else if (ref == u"apos")
            value += u'\'';
        else if (ref.startsWith(u'#')) {
            bool ok = false;
            // "#x41" is read as hex and "#65" as decimal; both give 'A'. Zero, values above
            // U+10FFFF and surrogate code points are refused because they cannot stand for one
            // character.
            const uint code = ref.startsWith(u"#x") ? ref.mid(2).toUInt(&ok, 16) : ref.mid(1).toUInt(&ok, 10);
            if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
                m_error = QStringLiteral("referencia inválida &") + ref.toString() + u';';
                return false;
            }
            const char32_t c32 = char32_t(code);
            value += QString::fromUcs4(&c32, 1);
        } else {
            m_error = QStringLiteral("entidad desconocida &") + ref.toString() + u';';
            return false;
        }
        return true;
    }

    QStringView m_text;
    qsizetype m_pos = 0;
    QString m_error;
    std::vector<QString> m_names;
};
} // namespace

std::unique_ptr<TXmlElement> ParseXmlDocument(const QByteArray &bytes, QString *error) {
    // A document that is not valid UTF-8 is refused as a whole instead of being read with
    // replacement characters.
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(bytes);
    if (decoder.hasError()) {
        if (error)
            *error = QStringLiteral("el documento no está en UTF-8");
        return nullptr;
    }
    // WriteXmlDocument writes no BOM, but one at the start is dropped so that documents carrying
    // it still parse.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return Reader(text).parse(error);
}
