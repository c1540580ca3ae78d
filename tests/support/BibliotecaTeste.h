// A stand-in device library put where the loader accepts it: a private folder beside the test
// program (never /tmp, which everyone may write to), the file readable and writable by its
// owner only. The scenario and record files the stand-ins read and write live there too.
#pragma once

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

class BibliotecaTeste
{
public:
    // Copies the library built at `origem` into a fresh private folder.
    explicit BibliotecaTeste(const QString &origem)
        : m_pasta(
              std::make_unique<QTemporaryDir>(QCoreApplication::applicationDirPath() + QStringLiteral("/bibXXXXXX")))
    {
        EXPECT_TRUE(m_pasta->isValid());
        m_caminho = m_pasta->filePath(origem.section(QLatin1Char('/'), -1));
        EXPECT_TRUE(QFile::copy(origem, m_caminho)) << origem.toStdString();
        QFile::setPermissions(m_caminho, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    QString Caminho() const { return m_caminho; }
    QString Pasta() const { return m_pasta->path(); }
    QString Arquivo(const QString &nome) const { return m_pasta->filePath(nome); }

    // Writes a whole text file in the folder and returns its path.
    QString Escrever(const QString &nome, const QString &texto) const
    {
        QFile f(Arquivo(nome));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(texto.toUtf8());
        return f.fileName();
    }
    // The lines of a text file of the folder, none when it does not exist.
    QStringList Linhas(const QString &nome) const
    {
        QFile f(Arquivo(nome));
        if (!f.open(QIODevice::ReadOnly)) {
            return {};
        }
        QString texto = QString::fromUtf8(f.readAll());
        if (texto.endsWith(QLatin1Char('\n'))) {
            texto.chop(1);
        }
        return texto.isEmpty() ? QStringList() : texto.split(QLatin1Char('\n'));
    }

private:
    std::unique_ptr<QTemporaryDir> m_pasta;
    QString m_caminho;
};
