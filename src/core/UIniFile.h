// A small INI file of our own: plain "key=value" lines under "[section]" headers, names
// matched without regard to case, and everything it does not touch (other sections, unknown
// keys, comments, their order) kept as it was. Saved atomically, readable by its owner only.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TIniFile
{
public:
    // Loads the file when it exists; a missing file is an empty one.
    explicit TIniFile(const QString &fileName);

    const QString &FileName() const { return m_fileName; }
    bool Exists() const { return m_exists; }

    bool ValueExists(const QString &section, const QString &key) const;
    QString ReadString(const QString &section, const QString &key, const QString &defaultValue) const;
    // Changes the key in memory (added at the end of its section, or a new section at the end).
    void WriteString(const QString &section, const QString &key, const QString &value);
    void DeleteKey(const QString &section, const QString &key);
    QStringList ReadSections() const;
    QStringList ReadSection(const QString &section) const; // key names, in file order

    // Writes the whole file through a temporary file and a rename; raises on failure.
    void UpdateFile();

private:
    struct Line
    {
        QString key; // empty for comments and blank lines
        QString value;
        QString raw; // kept as read for lines that are not key lines
    };
    struct Section
    {
        QString name;   // empty for lines before the first header
        QString header; // the header line as read
        QList<Line> lines;
    };

    Section *findSection(const QString &name);
    const Section *findSection(const QString &name) const;
    static int findKey(const Section &section, const QString &key);

    QString m_fileName;
    bool m_exists = false;
    QList<Section> m_sections;
};
