#include "cfdi/XmlDocument.h"

#include <QXmlStreamReader>
#include <algorithm>

namespace {
bool attributeBefore(QStringView a, QStringView b) {
    if (a.size() != b.size())
        return a.size() < b.size();
    return a.compare(b, Qt::CaseSensitive) < 0;
}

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
            out += c;
        }
    }
}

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
    auto it = std::lower_bound(m_attributes.begin(), m_attributes.end(), name,
                               [](const Attribute &a, const QString &n) { return attributeBefore(a.first, n); });
    if (it != m_attributes.end() && it->first == name)
        it->second = value;
    else
        m_attributes.insert(it, {name, value});
}

const TXmlElement::Attribute *TXmlElement::find(QStringView name) const {
    auto it = std::lower_bound(m_attributes.begin(), m_attributes.end(), name,
                               [](const Attribute &a, QStringView n) { return attributeBefore(a.first, n); });
    return it != m_attributes.end() && it->first == name ? &*it : nullptr;
}

bool TXmlElement::hasAttribute(QStringView name) const {
    return find(name) != nullptr;
}

QString TXmlElement::attribute(QStringView name) const {
    const Attribute *a = find(name);
    return a ? a->second : QString();
}

TXmlElement &TXmlElement::appendChild(std::unique_ptr<TXmlElement> child) {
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
    out += QLatin1String("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n");
    writeElement(out, root, 0);
    return out.toUtf8();
}

std::unique_ptr<TXmlElement> ParseXmlDocument(const QByteArray &bytes, QString *error) {
    QXmlStreamReader reader(bytes);
    reader.setNamespaceProcessing(false);
    std::unique_ptr<TXmlElement> root;
    std::vector<TXmlElement *> open;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            auto element = std::make_unique<TXmlElement>(reader.qualifiedName().toString());
            for (const QXmlStreamAttribute &a : reader.attributes())
                element->setAttribute(a.qualifiedName().toString(), a.value().toString());
            TXmlElement *raw = element.get();
            if (open.empty()) {
                root = std::move(element);
            } else {
                open.back()->appendChild(std::move(element));
            }
            open.push_back(raw);
        } else if (token == QXmlStreamReader::EndElement) {
            open.pop_back();
        }
    }
    if (reader.hasError() || !root) {
        if (error)
            *error = reader.hasError() ? reader.errorString() : QStringLiteral("documento vacío");
        return nullptr;
    }
    return root;
}
