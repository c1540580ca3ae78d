// The DPOS card-payment client over the devices folder's stand-in library, as the counter sale's
// tests use it: a program folder and settings file of their own, the library copied where the
// loader accepts it, its scenario (a receipt for control number 000123 unless told otherwise) and
// the calls it recorded.
#pragma once

#include "BibliotecaTeste.h"
#include "core/UConfig.h"
#include "devices/UDPOS.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

class TefVendaTeste
{
public:
    TefVendaTeste()
    {
        EXPECT_TRUE(home.isValid());
        qputenv("KELMORA_HOME", home.path().toUtf8());
        biblioteca = std::make_unique<BibliotecaTeste>(QStringLiteral(KELMORA_FAKE_DPOS));
        cupons = biblioteca->Arquivo(QStringLiteral("cupons"));
        EXPECT_TRUE(QDir().mkpath(cupons));
        qputenv("KELMORA_FAKE_DPOS_CENARIO", biblioteca->Arquivo(QStringLiteral("cenario.txt")).toUtf8());
        qputenv("KELMORA_FAKE_DPOS_REGISTRO", biblioteca->Arquivo(QStringLiteral("registro.txt")).toUtf8());
        SetConfigFileName(home.filePath(QStringLiteral("ZUVO.cfg")));
        TConfigIni::DeleteInstance();
        TTEF *t = TConfigIni::GetInstance()->TEF();
        t->SetBibliotecaDPOS(biblioteca->Caminho());
        t->SetCaminhoCupom(cupons);
        t->SetPDV(1);
        t->SetAtivarTEF(true);
        Cenario({});
        dpos = std::make_unique<TDPOS>();
    }
    ~TefVendaTeste()
    {
        dpos.reset();
        TConfigIni::DeleteInstance();
        qunsetenv("KELMORA_FAKE_DPOS_CENARIO");
        qunsetenv("KELMORA_FAKE_DPOS_REGISTRO");
        qunsetenv("KELMORA_HOME");
    }
    void Cenario(QStringList linhas) const
    {
        linhas << QStringLiteral("comprovante.arquivo=") + QDir(cupons).filePath(QStringLiteral("000123.001"))
               << QStringLiteral("comprovante.texto=  VIA CLIENTE\\nCARTAO ****1234\\n");
        biblioteca->Escrever(QStringLiteral("cenario.txt"), linhas.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    }
    // The calls of one export the library received.
    QStringList Chamadas(const QString &exportacao) const
    {
        QStringList out;
        for (const QString &l : biblioteca->Linhas(QStringLiteral("registro.txt"))) {
            if (l.startsWith(exportacao + QLatin1Char('|')) || l == exportacao) {
                out << l;
            }
        }
        return out;
    }
    // A log record of the library with the given texts at their positions (counted from 1).
    static QString Registro(std::initializer_list<std::pair<int, QString>> campos)
    {
        QString r(266, QLatin1Char(' '));
        for (const auto &[posicao, texto] : campos) {
            r.replace(posicao - 1, texto.size(), texto);
        }
        return r;
    }

    QTemporaryDir home;
    std::unique_ptr<BibliotecaTeste> biblioteca;
    QString cupons;
    std::unique_ptr<TDPOS> dpos;
};
