// The tables the EFD writers read, built from the system's own definitions on a schema of the
// test program, small row writers for the fixtures, the company of the tests, and a progress
// binding that records what the run showed.
#pragma once

#include "ConexaoTeste.h"
#include "ImpressaoQt.h"
#include "ModeloTeste.h"
#include "TestDatabase.h"
#include "database/UDB.h"
#include "database/UDefGrupoEmpresa.h"
#include "database/UDefGrupoEstoque.h"
#include "database/UDefGrupoFinanceiro.h"
#include "database/UDefGrupoMovimentacao.h"
#include "database/UDefGrupoPessoas.h"
#include "database/UDefGrupoProdutos.h"
#include "database/UDefGrupoSistema.h"
#include "fiscal/uValidarChave.h"
#include "shell/UVariaveisGlobais.h"
#include "taxfiles/UProgressoEFD.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <gtest/gtest.h>

namespace EFDTeste {

inline QString Schema()
{
    return TestDb::Connection().database.toLower() + QStringLiteral("_efd");
}

inline void DefinirTabelas(TDB &db)
{
    DefConfiguracoes(db);
    DefCidades(db);
    DefPessoas(db);
    DefPessoasKelmora(db);
    DefCategorias(db);
    DefGrupoProduto(db);
    DefMarcas(db);
    DefProdutos(db);
    DefComposicao(db);
    DefEstoque(db);
    DefProdutosEstoque(db);
    DefCfops(db);
    DefNatOp(db);
    DefGrupoMovimentacao(db);
    DefTipoPg(db);
    DefContasCaixa(db);
    DefContas(db);
}

// A company with every field of 0000, 0005 and 0100 set.
inline TEmpresa EmpresaTeste()
{
    TEmpresa e;
    e.RazaoSocial = QStringLiteral("Pet Feliz Comércio Ltda.");
    e.NomeFantasia = QStringLiteral("Pet Feliz");
    e.CNPJ = QStringLiteral("12.345.678/0001-95");
    e.CPF = QStringLiteral("123.456.789-09");
    e.UF = QStringLiteral("SP");
    e.IE = QStringLiteral("110.042.490.114");
    e.CodCidade = QStringLiteral("3550308");
    e.IM = QStringLiteral("1234");
    e.Suframa = QStringLiteral("123456789");
    e.Perfil = QStringLiteral("A");
    e.TpAtividade = QStringLiteral("1");
    e.CEP = QStringLiteral("01001-000");
    e.Logradouro = QStringLiteral("Rua A");
    e.Numero = QStringLiteral("10");
    e.Complemento = QStringLiteral("Sala 2");
    e.Bairro = QStringLiteral("Centro");
    e.Tel = QStringLiteral("3333-4444");
    e.Email = QStringLiteral("loja@pet.com.br");
    e.Contador.Nome = QStringLiteral("João Contador");
    e.Contador.CPF = QStringLiteral("111.444.777-35");
    e.Contador.CRC = QStringLiteral("SP-123456/O");
    e.Contador.CNPJ = QString();
    e.Contador.CEP = QStringLiteral("01002-000");
    e.Contador.Logradouro = QStringLiteral("Av. B");
    e.Contador.Numero = QStringLiteral("200");
    e.Contador.Complemento = QString();
    e.Contador.Bairro = QStringLiteral("Sé");
    e.Contador.Tel = QStringLiteral("3333-4444");
    e.Contador.Fax = QString();
    e.Contador.EMail = QStringLiteral("contador@escritorio.com");
    e.Contador.CodCidade = QStringLiteral("3550308");
    return e;
}

// A movement of the fixtures; the defaults are an emitted own NF-e exit of 15/01/2024.
struct TMov
{
    qint64 id = 0;
    QString tpNota = QStringLiteral("NFe");
    QString modoMov = QStringLiteral("S");
    QString stMov = QStringLiteral("E");
    QString docProprio = QStringLiteral("S");
    QString dt = QStringLiteral("2024-01-15");
    QVariant idPessoa;
    QString cpfCnpj;
    QString nomePessoa;
    QString rgIe;
    QString logradouro = QStringLiteral("Rua X");
    QVariant idNatOp;
    QString serie;
    QVariant numNF;
    QString chaveNFe;
    QString uf = QStringLiteral("SP");
    QString totalLiquido = QStringLiteral("0");
    QString totalBruto = QStringLiteral("0");
    QString valDesconto = QStringLiteral("0");
    QString valFrete = QStringLiteral("0");
    QString modFrete = QStringLiteral("0");
    QString valSeguro = QStringLiteral("0");
    QString valOutrasDespesas = QStringLiteral("0");
    QString valIPI = QStringLiteral("0");
    QString valPIS = QStringLiteral("0");
    QString valCOFINS = QStringLiteral("0");
    QString valICMSST = QStringLiteral("0");
    QString valFCPST = QStringLiteral("0");
    // "Somar ICMS ST ao Total": "N" keeps the ST out of totalLiquido.
    QString somaICMSST = QStringLiteral("S");
};

// An item of a document with its tax columns; amounts as SQL texts.
struct TItemNF
{
    qint64 idMov = 0;
    qint64 idProduto = 0;
    QVariant codCfop;
    QString cstICMS;
    QString qtde = QStringLiteral("1");
    QString subTotal = QStringLiteral("0");
    QString bcICMS = QStringLiteral("0");
    QString pICMS = QStringLiteral("0");
    QString vICMS = QStringLiteral("0");
    QString bcICMSST = QStringLiteral("0");
    QString pICMSST = QStringLiteral("0");
    QString vICMSST = QStringLiteral("0");
    QString pFCPUFDest = QStringLiteral("0");
    QString pRedICMS = QStringLiteral("0");
    QString valDesconto = QStringLiteral("0");
    QString valAcrecimo = QStringLiteral("0");
    QString valFrete = QStringLiteral("0");
    QString valSeguro = QStringLiteral("0");
    QString valOutrasDespesas = QStringLiteral("0");
    QString vIPI = QStringLiteral("0");
    QString cancelado = QStringLiteral("N");
    QVariant idTanque;
    QString cstPIS = QStringLiteral("01");
    QString cstCOFINS = QStringLiteral("01");
    QString cstIPI = QStringLiteral("50");
    QString vPIS = QStringLiteral("0");
    QString vCOFINS = QStringLiteral("0");
};

// The item of NF 3341: 202,00 of goods sold as ST substitute, 36,36 of own ICMS and 10,80 of ST.
inline TItemNF ItemNota3341(qint64 idMov, qint64 idProduto)
{
    return TItemNF{.idMov = idMov,
                   .idProduto = idProduto,
                   .codCfop = "5403",
                   .cstICMS = "010",
                   .qtde = "4",
                   .subTotal = "202",
                   .bcICMS = "202",
                   .pICMS = "18",
                   .vICMS = "36.36",
                   .bcICMSST = "262.60",
                   .pICMSST = "18",
                   .vICMSST = "10.80"};
}

// A valid access key of state 35, January 2024, for the issuer, model and number given.
inline QString Chave(const QString &modelo, int numero, const QString &cnpj = QStringLiteral("12345678000195"))
{
    const QString parte = QStringLiteral("352401") + cnpj + modelo + QStringLiteral("001") +
                          QString::number(numero).rightJustified(9, QLatin1Char('0')) + QStringLiteral("1") +
                          QStringLiteral("12345678");
    return parte + QString::number(DigitoChaveNFe(parte));
}

// Progress calls as texts: "I:caption/title/detail/max", "M:title/detail", "A", "F".
class TProgressoGravado : public UProgressoEFD::TProgressoEFD
{
public:
    void Iniciar(const QString &c, const QString &t, const QString &d, int m) override
    {
        chamadas << QStringLiteral("I:%1/%2/%3/%4").arg(c, t, d).arg(m);
    }
    void Mostrar(const QString &t, const QString &d) override { chamadas << QStringLiteral("M:%1/%2").arg(t, d); }
    void Avancar() override { chamadas << QStringLiteral("A"); }
    void Fechar() override { chamadas << QStringLiteral("F"); }
    QStringList chamadas;
};

class Fixture : public SchemaFixture
{
protected:
    QString schema() const override { return Schema(); }
    void prepare() override { CriarModeloTeste(Schema(), DefinirTabelas); }
    void SetUp() override
    {
        SchemaFixture::SetUp();
        if (HasFatalFailure() || IsSkipped()) {
            return;
        }
        // The fixtures write only the columns the writers read; the stock triggers stay quiet.
        Exec(QStringLiteral("SET FOREIGN_KEY_CHECKS = 0"));
        Exec(QStringLiteral("SET @exec_trigger = 0"));
        // The schema comes with base rows (groups, natures, CFOPs); each test starts from its own.
        for (const char *t : {"grupo_produtos", "nat_op", "cfops", "produtos", "composicao", "pessoas", "movimentacao",
                              "itens", "itens_composicao", "contas"}) {
            Exec(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        }
        Empresa = EmpresaTeste();
    }
    void TearDown() override
    {
        if (conexao && conexao->Connected()) {
            Exec(QStringLiteral("SET FOREIGN_KEY_CHECKS = 1"));
            Exec(QStringLiteral("SET @exec_trigger = NULL"));
        }
        SchemaFixture::TearDown();
        Empresa = TEmpresa();
    }

    void ExecBind(const QString &sql, const QVariantList &valores)
    {
        QSqlQuery q(conexao->Db());
        ASSERT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString();
        for (const QVariant &v : valores) {
            q.addBindValue(v);
        }
        ASSERT_TRUE(q.exec()) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    }

    void Mov(const TMov &m)
    {
        ExecBind(QStringLiteral("INSERT INTO movimentacao (idMovimentacao, tpNota, modoMov, stMov, docProprio, "
                                "dtMovimentacao, dtEmissao, idPessoa, cpfCnpj, nomePessoa, rgIe, codPais, codcidade, "
                                "logradouro, numero, complemento, bairro, idNatOp) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '1058', '3550308', ?, '5', '', 'Centro', ?)"),
                 {m.id, m.tpNota, m.modoMov, m.stMov, m.docProprio, m.dt, m.dt, m.idPessoa, m.cpfCnpj, m.nomePessoa,
                  m.rgIe, m.logradouro, m.idNatOp});
        ExecBind(QStringLiteral("UPDATE movimentacao SET serie = ?, numNF = ?, chaveNFe = ?, uf = ?, totalLiquido = ?, "
                                "totalBruto = ?, valDesconto = ?, valFrete = ?, modFrete = ?, valSeguro = ?, "
                                "valOutrasDespesas = ?, valIPI = ?, valPIS = ?, valCOFINS = ?, valICMSST = ?, "
                                "valFCPST = ?, somaICMSST = ? WHERE idMovimentacao = ?"),
                 {m.serie, m.numNF, m.chaveNFe, m.uf, m.totalLiquido, m.totalBruto, m.valDesconto, m.valFrete,
                  m.modFrete, m.valSeguro, m.valOutrasDespesas, m.valIPI, m.valPIS, m.valCOFINS, m.valICMSST,
                  m.valFCPST, m.somaICMSST, m.id});
    }
    void ItemNF(const TItemNF &i)
    {
        static int item = 1000;
        ExecBind(
            QStringLiteral("INSERT INTO itens (idMovimentacao, idItem, idProduto, codCfop, cstICMS, qtde, subTotal, "
                           "bcICMS, pICMS, vICMS, bcICMSST, pICMSST, vICMSST, pFCPUFDest, pRedICMS, valDesconto, "
                           "valAcrecimo, valFrete, valSeguro, valOutrasDespesas, vIPI, cancelado, idTanque, "
                           "cstPIS, cstCOFINS, cstIPI, vPIS, vCOFINS, bcPIS, pPIS, bcCOFINS, pCOFINS, bcIPI, pIPI) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                           "?, ?, ?, 1.65, ?, 7.6, ?, 5)"),
            {i.idMov,       ++item,        i.idProduto, i.codCfop,    i.cstICMS,
             i.qtde,        i.subTotal,    i.bcICMS,    i.pICMS,      i.vICMS,
             i.bcICMSST,    i.pICMSST,     i.vICMSST,   i.pFCPUFDest, i.pRedICMS,
             i.valDesconto, i.valAcrecimo, i.valFrete,  i.valSeguro,  i.valOutrasDespesas,
             i.vIPI,        i.cancelado,   i.idTanque,  i.cstPIS,     i.cstCOFINS,
             i.cstIPI,      i.vPIS,        i.vCOFINS,   i.subTotal,   i.subTotal,
             i.subTotal});
    }
    void Conta(qint64 idConta, qint64 idOrigem)
    {
        ExecBind(
            QStringLiteral("INSERT INTO contas (idConta, idPessoa, tipo, status, tpOrigem, idOrigem, parcela, "
                           "qtdeParcelas, historico, dtLancamento, dtVencimento, valor, idCaixa, codTipoPg) "
                           "VALUES (?, 1, 'C', 'A', 'MOV', ?, 1, 1, 'Venda', '2024-01-15', '2024-02-15', 10, 1, '01')"),
            {idConta, idOrigem});
    }
    void Cfop(const QString &codigo, int estoque)
    {
        ExecBind(QStringLiteral("INSERT INTO cfops (codCfop, descricao, estoque) VALUES (?, 'Operação', ?)"),
                 {codigo, estoque});
    }
    void Item(qint64 idMov, qint64 idProduto, const QString &qtde, const QString &cancelado = QStringLiteral("N"),
              const QVariant &codCfop = QVariant())
    {
        static int item = 0;
        ExecBind(QStringLiteral("INSERT INTO itens (idMovimentacao, idItem, idProduto, qtde, cancelado, codCfop) "
                                "VALUES (?, ?, ?, ?, ?, ?)"),
                 {idMov, ++item, idProduto, qtde, cancelado, codCfop});
    }
    void Grupo(int id, const QString &subTipo)
    {
        ExecBind(QStringLiteral("INSERT INTO grupo_produtos (idgrupoProduto, descricao, tipo, SubTipo) "
                                "VALUES (?, 'Grupo', 'P', ?)"),
                 {id, subTipo});
    }
    void Produto(qint64 id, const QString &nome, const QString &un, const QVariant &grupo,
                 const QString &tpManufatura = QStringLiteral("T"))
    {
        ExecBind(QStringLiteral("INSERT INTO produtos (idProduto, nome, un, idgrupoProduto, tpManufatura, codBarras, "
                                "ncm, exIPI, pICMS, cest, status) "
                                "VALUES (?, ?, ?, ?, ?, '7891234567895', '23091000', '', 18, '1234567', 'A')"),
                 {id, nome, un, grupo, tpManufatura});
    }
    void Pessoa(int id, const QString &cpfCnpj, const QString &suframa = QString())
    {
        ExecBind(QStringLiteral("INSERT INTO pessoas (idPessoa, razaoSocial, cpfCnpj, suframa) VALUES (?, 'P', ?, ?)"),
                 {id, cpfCnpj, suframa.isEmpty() ? QVariant() : QVariant(suframa)});
    }
};

} // namespace EFDTeste
