#include "core/UIniFile.h"

#include "core/Exception.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

TIniFile::TIniFile(const QString &fileName) : m_fileName(fileName)
{
    QFile file(fileName);
    m_exists = file.exists();
    m_sections.append(Section{});
    if (!m_exists || !file.open(QIODevice::ReadOnly)) {
        return;
    }
    const QByteArray bytes = file.readAll();
    // Files are written in UTF-8; one carried over from a Windows workstation may be in its code page.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        text = QString::fromLatin1(bytes);
    }
    if (text.startsWith(QChar(0xFEFF))) {
        text.remove(0, 1);
    }
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString raw = lines[i];
        if (raw.endsWith(QLatin1Char('\r'))) {
            raw.chop(1);
        }
        if (i == lines.size() - 1 && raw.isEmpty()) {
            break; // the final line break
        }
        const QString trimmed = raw.trimmed();
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            m_sections.append(Section{trimmed.mid(1, trimmed.size() - 2).trimmed(), raw, {}});
            continue;
        }
        const int eq = raw.indexOf(QLatin1Char('='));
        const bool comment = trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#'));
        if (eq > 0 && !comment && !raw.left(eq).trimmed().isEmpty()) {
            m_sections.last().lines.append(Line{raw.left(eq).trimmed(), raw.mid(eq + 1).trimmed(), raw});
        } else {
            m_sections.last().lines.append(Line{QString(), QString(), raw});
        }
    }
}

TIniFile::Section *TIniFile::findSection(const QString &name)
{
    for (int i = 1; i < m_sections.size(); ++i) {
        if (m_sections[i].name.compare(name, Qt::CaseInsensitive) == 0) {
            return &m_sections[i];
        }
    }
    return nullptr;
}

const TIniFile::Section *TIniFile::findSection(const QString &name) const
{
    return const_cast<TIniFile *>(this)->findSection(name);
}

int TIniFile::findKey(const Section &section, const QString &key)
{
    for (int i = 0; i < section.lines.size(); ++i) {
        if (!section.lines[i].key.isEmpty() && section.lines[i].key.compare(key, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

bool TIniFile::ValueExists(const QString &section, const QString &key) const
{
    const Section *s = findSection(section);
    return s && findKey(*s, key) >= 0;
}

QString TIniFile::ReadString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const Section *s = findSection(section);
    const int i = s ? findKey(*s, key) : -1;
    return i >= 0 ? s->lines[i].value : defaultValue;
}

void TIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    // A line break inside a value would start a new line of the file.
    QString clean = value;
    clean.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    Section *s = findSection(section);
    if (!s) {
        m_sections.append(Section{section, QLatin1Char('[') + section + QLatin1Char(']'), {}});
        s = &m_sections.last();
    }
    const int i = findKey(*s, key);
    if (i >= 0) {
        Line &line = s->lines[i];
        line.value = clean;
        line.raw = line.key + QLatin1Char('=') + clean;
        return;
    }
    // New keys go after the section's last key line, before trailing blank lines.
    int at = s->lines.size();
    while (at > 0 && s->lines[at - 1].key.isEmpty() && s->lines[at - 1].raw.trimmed().isEmpty()) {
        --at;
    }
    s->lines.insert(at, Line{key, clean, key + QLatin1Char('=') + clean});
}

void TIniFile::DeleteKey(const QString &section, const QString &key)
{
    Section *s = findSection(section);
    const int i = s ? findKey(*s, key) : -1;
    if (i >= 0) {
        s->lines.removeAt(i);
    }
}

QStringList TIniFile::ReadSections() const
{
    QStringList names;
    for (int i = 1; i < m_sections.size(); ++i) {
        names << m_sections[i].name;
    }
    return names;
}

QStringList TIniFile::ReadSection(const QString &section) const
{
    QStringList keys;
    if (const Section *s = findSection(section)) {
        for (const Line &line : s->lines) {
            if (!line.key.isEmpty()) {
                keys << line.key;
            }
        }
    }
    return keys;
}

void TIniFile::UpdateFile()
{
    QString text;
    for (int i = 0; i < m_sections.size(); ++i) {
        const Section &s = m_sections[i];
        if (i > 0) {
            text += s.header + QLatin1Char('\n');
        }
        for (const Line &line : s.lines) {
            text += line.raw + QLatin1Char('\n');
        }
    }
    QSaveFile file(m_fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        throw Exception(QStringLiteral("TIniFile.UpdateFile: \rNão foi possível gravar o arquivo %1: %2")
                            .arg(m_fileName, file.errorString()));
    }
    // Settings files hold connection data: readable by their owner only.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(text.toUtf8());
    if (!file.commit()) {
        throw Exception(QStringLiteral("TIniFile.UpdateFile: \rNão foi possível gravar o arquivo %1: %2")
                            .arg(m_fileName, file.errorString()));
    }
    m_exists = true;
}
