// Other workstations as processes of their own: the test program runs itself again, once per
// workstation, each copy running one disabled test of the program (its child part) on its own
// connections, all at once. What a child has to say it prints on lines of its own that begin with
// a tag; the parent reads those lines back.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace ProcessosTeste {

struct Filho
{
    int codigo = -1;      // exit code, -1 when it did not end
    QStringList linhas;   // the lines that began with the tag, without it
    QString saida;        // everything it wrote, for a failure's message
};

// Starts `quantos` copies of this program at once on the disabled test `teste` ("Suite.DISABLED_Nome"),
// each with the variables `variaveis` plus KELMORA_FILHO_NUMERO (0, 1, ...), and waits for all.
inline QList<Filho> Rodar(const QString &teste, int quantos, const QList<QPair<QString, QString>> &variaveis,
                          const QString &etiqueta, int esperaMs = 120000)
{
    std::vector<std::unique_ptr<QProcess>> processos;
    for (int i = 0; i < quantos; ++i) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const auto &v : variaveis) {
            env.insert(v.first, v.second);
        }
        env.insert(QStringLiteral("KELMORA_FILHO_NUMERO"), QString::number(i));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=") + teste, QStringLiteral("--gtest_also_run_disabled_tests")});
        processos.push_back(std::move(p));
    }
    QList<Filho> r;
    for (auto &p : processos) {
        Filho f;
        if (p->waitForFinished(esperaMs) && p->exitStatus() == QProcess::NormalExit) {
            f.codigo = p->exitCode();
        } else {
            p->kill();
            p->waitForFinished(5000);
        }
        f.saida = QString::fromUtf8(p->readAll());
        for (const QString &l : f.saida.split(QLatin1Char('\n'))) {
            if (l.startsWith(etiqueta)) {
                f.linhas << l.mid(etiqueta.size()).trimmed();
            }
        }
        r << f;
    }
    return r;
}

// A variable the parent gave its children; empty in the parent's own run.
inline QString Variavel(const char *nome)
{
    return QString::fromLocal8Bit(qgetenv(nome));
}

} // namespace ProcessosTeste
