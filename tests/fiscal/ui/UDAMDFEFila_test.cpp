// The DAMDFE sent to a print-system queue through lp: a stand-in lp written by the test on the
// PATH records its arguments and the job it reads; the job is the form's PDF; a refused job, a
// missing lp and a queue name that is not one come back as Portuguese messages; the form goes
// straight to the queue the workstation's settings file names.
#include "../ManifestoTeste.h"
#include "core/Exception.h"
#include "core/UConfig.h"
#include "fiscal/UDAMDFE.h"
#include "fiscal/UDANFE.h"
#include "fiscal/ui/UDANFEImpressao.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace Teste_UDAMDFEFila {

namespace {

class DAMDFEFilaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        caminhoAntigo = qgetenv("PATH");
        // The stand-in: arguments one per line, the standard input as it came, a refusal on cue.
        QFile lp(dir.filePath(QStringLiteral("lp")));
        ASSERT_TRUE(lp.open(QIODevice::WriteOnly));
        const QByteArray d = QFile::encodeName(dir.path());
        lp.write("#!/bin/sh\n"
                 "printf '%s\\n' \"$@\" > '" +
                 d +
                 "/argumentos'\n"
                 "cat > '" +
                 d +
                 "/entrada'\n"
                 "if [ -f '" +
                 d +
                 "/recusar' ]; then\n"
                 "  echo 'lp: The printer or class does not exist.' >&2\n"
                 "  exit 1\n"
                 "fi\n"
                 "echo 'request id is Expedicao-12 (1 file(s))'\n");
        lp.close();
        lp.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("PATH", d + ':' + caminhoAntigo);
        manifesto = ManifestoTeste::Manifesto(31);
    }
    void TearDown() override
    {
        qputenv("PATH", caminhoAntigo);
        if (TConfigIni *ini = TConfigIni::GetInstance(); ini && ini->NFE()) {
            ini->NFE()->SetImpressoraDAMDFE(QString());
        }
    }
    QStringList Argumentos() const
    {
        QFile f(dir.filePath(QStringLiteral("argumentos")));
        if (!f.open(QIODevice::ReadOnly)) {
            return {QStringLiteral("<nada>")};
        }
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    QByteArray Entrada() const
    {
        QFile f(dir.filePath(QStringLiteral("entrada")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString TextoEntrada() const
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"),
                {QStringLiteral("-layout"), dir.filePath(QStringLiteral("entrada")), QStringLiteral("-")});
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    QString Falha(const QString &fila)
    {
        try {
            ImprimirDAMDFENaFila(manifesto, false, fila);
        } catch (const Exception &e) {
            return e.message();
        }
        return QStringLiteral("<sem falha>");
    }

    QTemporaryDir dir;
    QByteArray caminhoAntigo;
    TManifestoMDFe manifesto;
};

TEST_F(DAMDFEFilaTest, TheFormGoesToTheNamedQueueAsAPdfOnStandardInput)
{
    ImprimirDAMDFENaFila(manifesto, false, QStringLiteral("Expedicao"));
    EXPECT_EQ(Argumentos(), (QStringList{QStringLiteral("-d"), QStringLiteral("Expedicao"), QStringLiteral("-t"),
                                         QStringLiteral("DAMDFE ") + manifesto.Chave()}));
    const QByteArray pdf = Entrada();
    EXPECT_TRUE(pdf.startsWith("%PDF-")) << pdf.left(20).toStdString();
    EXPECT_TRUE(pdf.trimmed().endsWith("%%EOF"));
    const QString texto = TextoEntrada();
    EXPECT_TRUE(texto.contains(ChaveFormatadaDANFE(manifesto.Chave()))) << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("CANCELADO")));

    // No queue: the print system's default destination; the cancelled form says so.
    ImprimirDAMDFENaFila(manifesto, true, QString());
    EXPECT_EQ(Argumentos(), (QStringList{QStringLiteral("-t"), QStringLiteral("DAMDFE ") + manifesto.Chave()}));
    EXPECT_TRUE(TextoEntrada().contains(QStringLiteral("CANCELADO")));
}

TEST_F(DAMDFEFilaTest, ARefusedJobAMissingLpAndABadQueueNameAreSaidInPortuguese)
{
    QFile(dir.filePath(QStringLiteral("recusar"))).open(QIODevice::WriteOnly);
    EXPECT_EQ(Falha(QStringLiteral("Expedicao")),
              QStringLiteral("A fila de impressão \"Expedicao\" recusou o DAMDFE: lp: The printer or class does not "
                             "exist."));

    QFile::remove(dir.filePath(QStringLiteral("argumentos")));
    for (const char *nome : {"-o", "-h127.0.0.1", "fila dois", "a/b", "a#b", "a'b"}) {
        EXPECT_EQ(Falha(QString::fromUtf8(nome)),
                  QStringLiteral("Nome de fila de impressão inválido: \"%1\".").arg(QString::fromUtf8(nome)));
    }
    EXPECT_EQ(Argumentos(), QStringList{QStringLiteral("<nada>")}) << "lp ran for a bad name";

    QTemporaryDir vazio;
    qputenv("PATH", QFile::encodeName(vazio.path()));
    EXPECT_TRUE(
        Falha(QStringLiteral("Expedicao"))
            .startsWith(QStringLiteral("Não foi possível executar o comando lp do sistema de impressão (CUPS)")))
        << Falha(QStringLiteral("Expedicao")).toStdString();
}

TEST_F(DAMDFEFilaTest, TheQueueOfTheSettingsFileTakesTheFormWithoutPreview)
{
    TConfigIni *ini = TConfigIni::GetInstance();
    ASSERT_TRUE(ini && ini->NFE());
    ini->NFE()->SetImpressoraDAMDFE(QStringLiteral("Expedicao"));
    ImprimirDAMDFE(manifesto, false);
    EXPECT_EQ(Argumentos().value(1), QStringLiteral("Expedicao"));
    EXPECT_TRUE(Entrada().startsWith("%PDF-"));
    // A refusal reaches the caller (the emitter shows its printing failure).
    QFile(dir.filePath(QStringLiteral("recusar"))).open(QIODevice::WriteOnly);
    EXPECT_THROW(ImprimirDAMDFE(manifesto, false), Exception);
}

} // namespace

} // namespace Teste_UDAMDFEFila
