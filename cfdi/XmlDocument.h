#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <memory>
#include <utility>
#include <vector>

// One element of the documents this system writes and reads back: a qualified name as
// written ("cfdi:Concepto"), attributes and child elements; no text content. Attributes are
// kept in the writer's order: a shorter name first, names of equal length by UTF-16 code
// unit; setting an existing attribute replaces its value where it stands.
class TXmlElement {
public:
    using Attribute = std::pair<QString, QString>;

    explicit TXmlElement(QString name) : m_name(std::move(name)) {}

    const QString &name() const { return m_name; }

    void setAttribute(const QString &name, const QString &value);
    // Replaces all attributes at once (the reader's way in); they are put in the writer's order.
    void setAttributes(std::vector<Attribute> attributes);
    bool hasAttribute(QStringView name) const;
    // Null when absent.
    const QString *findAttribute(QStringView name) const;
    // Empty when absent.
    QString attribute(QStringView name) const;
    const std::vector<Attribute> &attributes() const { return m_attributes; }

    // Appends a child and returns it; references to earlier children stay valid.
    TXmlElement &appendChild(std::unique_ptr<TXmlElement> child);
    TXmlElement &appendChild(const QString &name);
    const std::vector<std::unique_ptr<TXmlElement>> &children() const { return m_children; }
    bool hasChildren() const { return !m_children.empty(); }
    // The first child with that name; null when there is none.
    const TXmlElement *firstChild(QStringView name) const;

private:
    const Attribute *find(QStringView name) const;

    QString m_name;
    std::vector<Attribute> m_attributes;
    std::vector<std::unique_ptr<TXmlElement>> m_children;
};

// The document's bytes: UTF-8 without BOM, the declaration line, one element per line indented
// by two blanks per level, CR LF after every line including the last, "/>" for an element
// without children, and the escapes &amp; &lt; &gt; &quot; &#x9; &#xA; &#xD; in values. Other
// control characters and U+FFFE, U+FFFF, which XML cannot hold, are written as a blank.
QByteArray WriteXmlDocument(const TXmlElement &root);

// Reads a UTF-8 document back into elements (names as written, no namespace processing; the
// declaration, comments and text dropped). Null with `error` set when the bytes are not
// well-formed XML of that kind (a DOCTYPE is refused).
std::unique_ptr<TXmlElement> ParseXmlDocument(const QByteArray &bytes, QString *error = nullptr);
