// A whole EFD run on the test server, read back as bytes by a checker of its own: the block
// order, the layout's register sequence and field counts, the block counts and block 9; the
// progress it showed; and the errors path, which leaves an older file untouched.

#include "EFDTeste.h"
#include "core/Exception.h"
#include "taxfiles/UBloco0.h"
#include "taxfiles/UEFD.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The fixtures name only the columns that differ from a movement's defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

using EFDTeste::TMov;

struct TLeiaute
{
    int ordem;
    int campos; // REG included
};

// The register sequence and field count of the layout, per block.
const QHash<QString, TLeiaute> &EFD_test_Leiaute()
{
    static const QHash<QString, TLeiaute> t = [] {
        QHash<QString, TLeiaute> h{
            {"0000", {0, 15}}, {"0001", {1, 2}},  {"0005", {2, 10}}, {"0100", {3, 14}}, {"0150", {4, 13}},
            {"0190", {5, 3}},  {"0200", {6, 13}}, {"0210", {6, 4}},  {"0400", {8, 3}},  {"0990", {9, 2}},
            {"9001", {0, 2}},  {"9900", {1, 3}},  {"9990", {2, 2}},  {"9999", {3, 2}},
        };
        for (const char *b : {"B", "C", "D", "E", "G", "H", "K", "1"}) {
            h.insert(QLatin1String(b) + QStringLiteral("001"), {0, 2});
            h.insert(QLatin1String(b) + QStringLiteral("990"), {9, 2});
        }
        return h;
    }();
    return t;
}

// Everything found wrong with the file's bytes; empty for a sound file.
QStringList Verificar(const QByteArray &bytes)
{
    QStringList falhas;
    if (!bytes.endsWith("\r\n") || bytes.startsWith("\xEF\xBB\xBF")) {
        falhas << QStringLiteral("fim de linha ou BOM");
    }
    QList<QByteArray> brutas = bytes.split('\n');
    brutas.removeLast();
    QStringList linhas;
    for (QByteArray b : brutas) {
        if (!b.endsWith('\r') || b.chopped(1).contains('\r')) {
            falhas << QStringLiteral("linha sem CR LF: ") + QString::fromLatin1(b);
        }
        linhas << QString::fromLatin1(b.chopped(1));
    }
    const QHash<QString, TLeiaute> &leiaute = EFD_test_Leiaute();
    QString blocos;
    QHash<QChar, QStringList> porBloco;
    QList<QString> ordemTipos;
    QHash<QString, qint64> contagem;
    for (const QString &l : linhas) {
        if (!l.startsWith(QLatin1Char('|')) || !l.endsWith(QLatin1Char('|')) || l.size() < 6) {
            falhas << QStringLiteral("linha mal formada: ") + l;
            continue;
        }
        const QString reg = l.mid(1, 4);
        if (!contagem.contains(reg)) {
            ordemTipos << reg;
        }
        ++contagem[reg];
        const QChar bloco = reg.at(0);
        if (blocos.isEmpty() || blocos.back() != bloco) {
            blocos += bloco;
        }
        porBloco[bloco] << l;
        const auto it = leiaute.constFind(reg);
        if (it == leiaute.constEnd()) {
            falhas << QStringLiteral("registro fora do leiaute: ") + l;
        } else if (l.count(QLatin1Char('|')) - 1 != it->campos) {
            falhas << QStringLiteral("campos de %1: %2").arg(reg).arg(l.count(QLatin1Char('|')) - 1);
        }
    }
    if (blocos != QStringLiteral("0BCDEGHK19")) {
        falhas << QStringLiteral("ordem dos blocos: ") + blocos;
    }
    for (auto b = porBloco.cbegin(); b != porBloco.cend(); ++b) {
        const QStringList &l = b.value();
        const QString letra = b.key();
        int anterior = -1;
        QString regAnterior;
        for (const QString &s : l) {
            const QString reg = s.mid(1, 4);
            const int ordem = leiaute.value(reg).ordem;
            if (ordem < anterior || (reg == QLatin1String("0210") && regAnterior != QLatin1String("0200") &&
                                     regAnterior != QLatin1String("0210"))) {
                falhas << QStringLiteral("sequência: %1 depois de %2").arg(reg, regAnterior);
            }
            anterior = ordem;
            regAnterior = reg;
        }
        const int fixas = (letra == QLatin1String("0") || letra == QLatin1String("9")) ? 3 : 2;
        const QString abertura = letra == QLatin1String("0") ? l.value(1) : l.value(0);
        const QString indicador = l.size() > fixas ? QStringLiteral("0") : QStringLiteral("1");
        if (abertura != QLatin1Char('|') + letra + QStringLiteral("001|") + indicador + QLatin1Char('|')) {
            falhas << QStringLiteral("abertura: ") + abertura;
        }
        if (letra != QLatin1String("9") && l.last() != QLatin1Char('|') + letra + QStringLiteral("990|") +
                                                           QString::number(l.size()) + QLatin1Char('|')) {
            falhas << QStringLiteral("encerramento: ") + l.last();
        }
    }
    const QStringList &b9 = porBloco.value(QLatin1Char('9'));
    QStringList esperado9900;
    for (const QString &t : ordemTipos) {
        esperado9900 << QStringLiteral("|9900|%1|%2|").arg(t).arg(contagem.value(t));
    }
    QStringList lidas9900;
    for (const QString &s : b9) {
        if (s.startsWith(QLatin1String("|9900|"))) {
            lidas9900 << s;
        }
    }
    if (lidas9900 != esperado9900) {
        falhas << QStringLiteral("9900: ") + lidas9900.join(QLatin1Char(' '));
    }
    if (b9.size() < 2 || b9.at(b9.size() - 2) != QStringLiteral("|9990|%1|").arg(b9.size()) ||
        b9.last() != QStringLiteral("|9999|%1|").arg(linhas.size())) {
        falhas << QStringLiteral("9990/9999");
    }
    return falhas;
}

QByteArray Ler(const QString &nome)
{
    QFile f(nome);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class EFD : public EFDTeste::Fixture
{
protected:
    void Dados()
    {
        Grupo(1, QStringLiteral("00"));
        Grupo(2, QStringLiteral("04"));
        Produto(10, QStringLiteral("Ração 10kg"), QStringLiteral("KG"), 1);
        Produto(11, QStringLiteral("Petisco"), QStringLiteral("UN"), 2, QStringLiteral("P"));
        Pessoa(1, QStringLiteral("12345678000195"));
        Pessoa(2, QStringLiteral("12ABC34501DE35"));
        ExecBind(QStringLiteral("INSERT INTO nat_op (idNatOp, descricao, tipo) VALUES (3, 'Compra', 'E')"), {});
        Mov({.id = 1,
             .modoMov = QStringLiteral("E"),
             .docProprio = QStringLiteral("N"),
             .idPessoa = 1,
             .cpfCnpj = QStringLiteral("12345678000195"),
             .nomePessoa = QStringLiteral("Fornecedor"),
             .idNatOp = 3});
        Item(1, 10, QStringLiteral("3"));
        Mov({.id = 2, .tpNota = QStringLiteral("PRO"), .modoMov = QStringLiteral("E")});
        Item(2, 11, QStringLiteral("4"));
        Mov({.id = 3,
             .idPessoa = 2,
             .cpfCnpj = QStringLiteral("12ABC34501DE35"),
             .nomePessoa = QStringLiteral("Alfa")});
        ExecBind(
            QStringLiteral("INSERT INTO composicao (idComposto, idComponente, qtde, perda) VALUES (11, 10, 1, 0.1)"),
            {});
    }
    std::unique_ptr<UEFD::TEFD> Novo()
    {
        auto e = std::make_unique<UEFD::TEFD>(conexao.get());
        e->DataInicio = QDate(2024, 1, 1);
        e->DataFim = QDate(2024, 1, 31);
        e->SetProgresso(&progresso);
        return e;
    }
    QString Arquivo() const { return QDir(pasta.path()).filePath(QStringLiteral("EFD_20240101_20240131.txt")); }
    QTemporaryDir pasta;
    EFDTeste::TProgressoGravado progresso;
};

TEST_F(EFD, ArquivoInteiroConfereByteAByte)
{
    Dados();
    auto e = Novo();
    EXPECT_EQ(e->Salvar(Arquivo()), Arquivo());
    EXPECT_TRUE(e->GeradoSemErros());
    EXPECT_TRUE(e->ArquivoErros().isEmpty());
    const QByteArray bytes = Ler(Arquivo());
    EXPECT_EQ(Verificar(bytes), QStringList());
    // The alphanumeric participant in capitals, the accented name in one byte per letter.
    EXPECT_TRUE(bytes.contains("|0150|2|Alfa|1058|12ABC34501DE35||"));
    EXPECT_TRUE(bytes.contains("|0200|10|Ra\xE7\xE3o 10kg|"));
    EXPECT_TRUE(bytes.contains("|0210|10|1,0000|11,1111|\r\n"));
    EXPECT_TRUE(bytes.startsWith("|0000|013|0|01012024|31012024|"));
    EXPECT_FALSE(QFile::exists(UEFD::TEFD::NomeArquivoErros(Arquivo())));
    // The checker itself sees a wrong total.
    QByteArray errado = bytes;
    const qsizetype at = errado.lastIndexOf("|9999|");
    errado.replace(at, errado.size() - at, "|9999|1|\r\n");
    EXPECT_FALSE(Verificar(errado).isEmpty());

    QStringList passos;
    for (const QString &c : progresso.chamadas) {
        if (!c.startsWith(QLatin1String("M:/"))) {
            passos << c;
        }
    }
    QStringList esperado{QStringLiteral("I:EFD - SPED/Iniciando Exportação/.../9")};
    for (const char *b : {"0", "B", "C", "D", "E", "G", "H", "K", "1", "9"}) {
        esperado << QStringLiteral("M:Gerando Bloco %1/...").arg(QLatin1String(b)) << QStringLiteral("A");
    }
    esperado << QStringLiteral("M:Exportação concluída com Sucesso!/ ") << QStringLiteral("F");
    EXPECT_EQ(passos, esperado);
}

TEST_F(EFD, BlocoKRecebeOsItensDoBloco0)
{
    Dados();
    auto e = Novo();
    e->Salvar(Arquivo());
    EXPECT_EQ(e->Bloco0().IDs(), (QList<qint64>{10, 11}));
}

TEST_F(EFD, ErrosDeixamOArquivoAntigoIntacto)
{
    Dados();
    const QByteArray antigo("|0000|antigo|\r\n\xE7");
    {
        QFile f(Arquivo());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(antigo);
    }
    ExecBind(QStringLiteral("UPDATE composicao SET perda = qtde WHERE idComposto = 11"), {});
    auto e = Novo();
    EXPECT_EQ(e->Salvar(Arquivo()), QString());
    EXPECT_FALSE(e->GeradoSemErros());
    const QString nomeErros = QDir(pasta.path()).filePath(QStringLiteral("EFD_20240101_20240131_Erros.txt"));
    EXPECT_EQ(e->ArquivoErros(), nomeErros);
    EXPECT_EQ(Ler(Arquivo()), antigo);
    const QByteArray erros = Ler(nomeErros);
    EXPECT_TRUE(erros.startsWith("0210:           11 - ")) << erros.toStdString();
    EXPECT_TRUE(erros.endsWith("\r\n"));
    EXPECT_EQ(erros.count('\n'), 1);
    EXPECT_TRUE(progresso.chamadas.contains(QStringLiteral("M:Erro ao Exportar Aquivo SPED!/ ")));
    EXPECT_EQ(progresso.chamadas.last(), QStringLiteral("F"));

    // Mended data on the same object: the earlier run's errors do not come back.
    ExecBind(QStringLiteral("UPDATE composicao SET perda = 0 WHERE idComposto = 11"), {});
    EXPECT_EQ(e->Salvar(Arquivo()), Arquivo());
    EXPECT_TRUE(e->GeradoSemErros());
    EXPECT_TRUE(e->ArquivoErros().isEmpty());
    EXPECT_EQ(Verificar(Ler(Arquivo())), QStringList());
}

TEST_F(EFD, FalhaAoGravarSobeComoTEFDSalvar)
{
    auto e = Novo();
    const QString arquivo = QDir(pasta.path()).filePath(QStringLiteral("nao/existe/EFD.txt"));
    try {
        e->Salvar(arquivo);
        ADD_FAILURE() << "gravou numa pasta que não existe";
    } catch (const Exception &x) {
        EXPECT_TRUE(x.message().startsWith(QStringLiteral("TEFD.Salvar\r"))) << x.message().toStdString();
    }
    EXPECT_EQ(progresso.chamadas.last(), QStringLiteral("F"));
    EXPECT_FALSE(QFile::exists(arquivo));
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files), QStringList());
}

} // namespace
