// Return notes as the program makes them, from the main window: the return of a sale's goods made
// on the "Devolução" screen comes with the sale's customer, the entry list's note editor offers
// customers for it (by the number typed too), and "Gerar NFe" sends it; a return of goods to a
// supplier-only person is an exit whose editor offers suppliers. Each note as the outside
// transmitter's stand-in received it is checked by the official schema and the authority's rules:
// finNFe 4, the referenced sale or purchase, the return CFOP, vNF the customer's credit.
#include "fiscal/ui/UfmdMovimentacaoNFe.h"
#include "../../sales/PeerUniNFeTeste.h"
#include "../../stock/MovimentoTeste.h"
#include "JanelaPrincipalTeste.h"
#include "NotaTeste.h"
#include "RegrasNFeTeste.h"
#include "UniNFeFalso.h"
#include "core/UCatalogoConfig.h"
#include "core/UConfig.h"
#include "core/ui/DBEditEx.h"
#include "core/ui/DateEditEx.h"
#include "core/ui/UlstAuxiliar.h"
#include "devices/Blo.ConfigSAT.h"
#include "fiscal/UEmissorNFe.h"
#include "fiscal/UEmissorNFeFactory.h"
#include "fiscal/UEmissorUniNFe.h"
#include "fiscal/UXMLNFe.h"
#include "fiscal/uValidarChave.h"
#include "fiscal/ui/UlstMovimentacaoNFe.h"
#include "sales/ui/UfrmDevolucao.h"
#include "shell/UVariaveisGlobais.h"

#include <QComboBox>
#include <QDir>
#include <QFocusEvent>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace Teste_UfmdMovimentacaoNFe_Devolucao {

namespace {

using UniNFeFalsoTeste::UniNFeFalso;

QPushButton *Botao(QWidget *tela, const char *nome)
{
    return tela->findChild<QPushButton *>(QLatin1String(nome));
}

class DevolucaoNotaTest : public MovimentoTeste::Fixture
{
protected:
    void SetUp() override
    {
        MovimentoTeste::Fixture::SetUp();
        if (!TestDb::Available()) {
            return;
        }
        ASSERT_TRUE(pasta.isValid());
        qputenv("TEMP", QFile::encodeName(pasta.filePath(QStringLiteral("tmp"))));
        QDir().mkpath(pasta.filePath(QStringLiteral("tmp")));
        SetConfigFileName(pasta.filePath(QStringLiteral("LOJA.cfg")));
        TConfigIni::DeleteInstance();
        TConfigSATBlo::DeleteInstance();
        TEmissorNFe::DeleteInstance();
        // A company of São Paulo in the Simples Nacional with the outside transmitter's folders.
        Empresa = TEmpresa();
        PeerUniNFeTeste::PrepararEmpresa(pasta.path());
        TEmissorNFeFactory::RegistrarEmissor(TTipoEmissorNFe::UniNFe, &TEmissorUniNFe::GetInstance);
        TEsperaArquivosNFe &espera = TEmissorUniNFe::Espera();
        espera.Dormir = [this](int) { peer.Passo(); };
        SetCfgText(*dm->ZConnection, Cfg::NFe_pastaSchemas, NotaTeste::PastaSchemas(), true);
        SetCfgInt(*dm->ZConnection, Cfg::NFe_EmissorNFe, 1, true);
        TFactorySQLUpdate::Create(dm->zqNotasReferenciadas);

        Segunda(
            QStringLiteral("INSERT IGNORE INTO cidades (codCidade, uf, cidade) VALUES (3550308, 'SP', 'SAO PAULO')"));
        Segunda(QStringLiteral("INSERT IGNORE INTO paises (codPais, pais) VALUES (1058, 'BRASIL')"));
        // A customer and a supplier who is no customer, both of São Paulo.
        Segunda(QStringLiteral(
            "INSERT INTO pessoas (idPessoa, tpCliente, tpFornecedor, tipo, razaoSocial, cpfCnpj, rgIe, codCidade, "
            "codPais, bairro, logradouro, numero, cep, tel, email) VALUES "
            "(40, 'S', 'N', 'F', 'MARIA CLIENTE', '52998224725', '', 3550308, 1058, 'CENTRO', 'RUA A', '10', "
            "'01002000', '1133334444', ''), "
            "(41, 'N', 'S', 'J', 'DISTRIBUIDORA PET LTDA', '04310245000176', 'ISENTO', 3550308, 1058, 'LAPA', "
            "'RUA B', '200', '05050000', '1144445555', '')"));
        Segunda(QStringLiteral("INSERT INTO nat_op (idNatOp, descricao, tipo) VALUES (810, 'DEVOLUCAO DE VENDA', 'E'), "
                               "(811, 'DEVOLUCAO DE COMPRA', 'S')"));
        Segunda(
            QStringLiteral("INSERT INTO cfops (codCfop, descricao, estoque, idNatOp) VALUES "
                           "('1202', 'DEVOLUCAO DE VENDA', 1, 810), ('2202', 'DEVOLUCAO DE VENDA FORA', 1, 810), "
                           "('5202', 'DEVOLUCAO DE COMPRA', 1, 811), ('6202', 'DEVOLUCAO DE COMPRA FORA', 1, 811)"));
        Segunda(QStringLiteral("INSERT INTO aidfs (idAidf, especie, serie, aidf, ultimoNumero, numFinal) VALUES "
                               "(920, 'NFe', '1', 'NFE', 10, 999999)"));
        Segunda(QStringLiteral("INSERT INTO produtos (idProduto, idgrupoProduto, nome, un, ncm, status, origemEnt, "
                               "cstICMSEnt, pICMSEnt, cstPISEnt, cstCOFINSEnt, cstIPIEnt) VALUES (130, 10, "
                               "'RACAO GATOS 10KG', 'UN', '23091000', 'A', '0', '102', 0, '07', '07', '-1')"));
    }
    void TearDown() override
    {
        TfmdMovimentacaoNFe::ExecutarBusca = nullptr;
        TEsperaArquivosNFe &espera = TEmissorUniNFe::Espera();
        espera.Dormir = nullptr;
        TEmissorNFe::DeleteInstance();
        TEmissorNFeFactory::RemoverEmissor(TTipoEmissorNFe::UniNFe);
        TConfigSATBlo::DeleteInstance();
        TConfigIni::DeleteInstance();
        SetConfigFileName(QString());
        qunsetenv("TEMP");
        MovimentoTeste::Fixture::TearDown();
        if (TestDb::Available()) {
            for (const char *sql :
                 {"DELETE FROM notas_referenciadas WHERE idMovimentacao > 9", "DELETE FROM diferenca",
                  "DELETE FROM itens WHERE idProduto = 130", "DELETE FROM movimentacao WHERE idMovimentacao > 9",
                  "DELETE FROM vendas WHERE idVenda = 700", "DELETE FROM aidfs WHERE idAidf = 920",
                  "DELETE FROM cfops WHERE idNatOp IN (810, 811)", "DELETE FROM nat_op WHERE idNatOp IN (810, 811)",
                  "DELETE FROM produtos_estoque WHERE idProduto = 130", "DELETE FROM produtos WHERE idProduto = 130",
                  "DELETE FROM pessoas WHERE idPessoa IN (40, 41)"}) {
                Segunda(QString::fromLatin1(sql));
            }
        }
        Empresa = TEmpresa();
    }

    // A key of the company's of this month, of model 55 and number `numero`.
    static QString Chave(int numero, const char *cnpj = "11222333000181")
    {
        const QString parte = QStringLiteral("35") + QDate::currentDate().toString(QStringLiteral("yyMM")) +
                              QLatin1String(cnpj) + QStringLiteral("55001") +
                              QString::number(numero).rightJustified(9, QLatin1Char('0')) + QStringLiteral("112345678");
        return parte + QString::number(DigitoChaveNFe(parte));
    }
    // The user leaving a field of the screen.
    static void Sair(QWidget *edit)
    {
        QFocusEvent e(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(edit, &e);
    }
    // The list's row of the movement selected.
    static bool Selecionar(TlstMovimentacaoNFe *l, qint64 id)
    {
        TDataSet &m = *l->ZQMestre();
        m.Refresh();
        for (int i = 0; i < m.RecordCount(); ++i) {
            if (m.RowValue(i, m.FieldByName(QStringLiteral("idMovimentacao"))).toLongLong() == id) {
                l->findChild<QTableView *>(QStringLiteral("cxGrid1"))->selectRow(i);
                return true;
            }
        }
        return false;
    }
    // The note of the movement opened in the editor from the list of its direction (menu item),
    // the person typed by number in "Nome", saved and closed; then "Gerar NFe". The note the
    // stand-in received, as it was sent.
    std::optional<TNotaNFe> EditarEEmitir(TJanelaPrincipalTeste &principal, const char *menu, qint64 id, int pessoa)
    {
        auto *l = principal.AbrirPeloMenu<TlstMovimentacaoNFe>(menu, dm->ZConnection);
        EXPECT_NE(l, nullptr) << presenter->lastText().toStdString();
        if (!l || !Selecionar(l, id)) {
            ADD_FAILURE() << "note " << id << " not listed";
            return std::nullopt;
        }
        Botao(l, "BtnEdit")->click();
        Processar();
        auto *nota = principal.Tela<TfmdMovimentacaoNFe>();
        EXPECT_NE(nota, nullptr) << presenter->lastText().toStdString();
        if (!nota) {
            return std::nullopt;
        }
        QStringList dialogos;
        TfmdMovimentacaoNFe::ExecutarBusca = [&dialogos](TlstAuxiliar &busca) {
            dialogos << busca.windowTitle();
            return int(QDialog::Rejected);
        };
        nota->edtNome->setText(QString::number(pessoa));
        Sair(nota->edtNome);
        EXPECT_EQ(dialogos, QStringList()) << "the counterpart is taken by its number";
        EXPECT_EQ(dm->zqMovimentacao->FieldByName(QStringLiteral("idPessoa"))->AsInteger(), pessoa);
        presenter->shown.clear();
        presenter->answers = {MsgResult::Yes};
        Botao(nota, "BtnOk")->click();
        Processar();
        EXPECT_EQ(principal.Tela<TfmdMovimentacaoNFe>(), nullptr) << Mensagens().join(QLatin1Char('|')).toStdString();
        if (principal.Tela<TfmdMovimentacaoNFe>()) {
            presenter->answers = {MsgResult::Yes};
            Botao(nota, "BtnCancel")->click();
            Processar();
            return std::nullopt;
        }
        EXPECT_EQ(
            Escalar(QStringLiteral("SELECT idPessoa FROM movimentacao WHERE idMovimentacao = %1").arg(id)).toInt(),
            pessoa);
        if (!Selecionar(l, id)) {
            return std::nullopt;
        }
        presenter->shown.clear();
        peer.recebidos.clear();
        peer.conteudos.clear();
        Botao(l, "btnNFe")->click();
        Processar();
        EXPECT_EQ(
            Escalar(QStringLiteral("SELECT stMov FROM movimentacao WHERE idMovimentacao = %1").arg(id)).toString(),
            QStringLiteral("E"))
            << Mensagens().join(QLatin1Char('|')).toStdString();
        for (int i = 0; i < peer.recebidos.size(); ++i) {
            if (peer.recebidos.at(i).endsWith(QStringLiteral("-nfe.xml"))) {
                return TNotaNFe::Ler(peer.conteudos.at(i).toUtf8());
            }
        }
        ADD_FAILURE() << "no note reached the transmitter: " << Mensagens().join(QLatin1Char('|')).toStdString();
        return std::nullopt;
    }
    // The official schema (with a signature in its place, as the transmitter signs) and the
    // authority's rules.
    static void Conferir(const TNotaNFe &nota)
    {
        TNotaNFe copia = nota;
        copia.Raiz.Anexar(NotaTeste::Assinatura(QStringLiteral("NFe") + copia.Chave()));
        const QByteArray xml = copia.GravarNFe(true);
        QStringList erros;
        EXPECT_TRUE(
            TValidadorSchemaNFe::Validar(xml, NotaTeste::PastaSchemas(), QStringLiteral("nfe_v4.00.xsd"), erros))
            << erros.join(QLatin1Char('\n')).toStdString();
        const QStringList falhas = RegrasNFeTeste::Conferir(xml);
        EXPECT_TRUE(falhas.isEmpty()) << falhas.join(QLatin1Char('\n')).toStdString();
    }

    QTemporaryDir pasta;
    UniNFeFalso peer;
};

// A sale of 5 x 20,00 to the customer, emitted; 2 come back through the "Devolução" screen. The
// return note carries the customer; the entry editor finds the customer by number (before, it
// offered suppliers only), and the note goes out referencing the sale, with CFOP 1202 and vNF the
// 40,00 credited to the customer.
TEST_F(DevolucaoNotaTest, TheReturnOfASaleIsTheCustomersAndGoesOutFromTheNoteEditor)
{
    REQUIRE_TEST_DB();
    const QString chaveVenda = Chave(42);
    Segunda(
        QStringLiteral("INSERT INTO vendas (idVenda, idCliente, status, dtVenda) VALUES (700, 40, 'F', CURDATE())"));
    Segunda(
        QStringLiteral(
            "INSERT INTO movimentacao (idVenda, stMov, tpNota, modoMov, dtMovimentacao, dtEmissao, hrEmissao, numNF, "
            "idPessoa, nomePessoa, cpfCnpj, rgIe, codcidade, codPais, uf, cidade, bairro, logradouro, numero, cep, "
            "totalLiquido, chaveNFe, especie, serie, docProprio, finNFe, modFrete) VALUES (700, 'E', 'NFe', "
            "'S', CURDATE(), CURDATE(), '09:00:00', 42, 40, 'MARIA CLIENTE', '52998224725', '', '3550308', "
            "'1058', 'SP', 'SAO PAULO', 'CENTRO', 'RUA A', '10', '01002000', 100, '%1', 'NFe', '1', 'S', 1, 9)")
            .arg(chaveVenda));
    const qint64 venda = Escalar(QStringLiteral("SELECT MAX(idMovimentacao) FROM movimentacao")).toLongLong();
    Segunda(QStringLiteral("INSERT INTO itens (idMovimentacao, idItem, idProduto, tipo, qtde, valUn, subTotal, "
                           "codCfop, idEstoque, cancelado) VALUES (%1, 1, 130, 'P', 5, 20, 100, '5102', 1, 'N')")
                .arg(venda));

    TJanelaPrincipalTeste principal(*janela, area);
    auto *d = principal.AbrirPeloMenu<TfrmDevolucao>("Devolucao1", dm->ZConnection);
    ASSERT_NE(d, nullptr) << presenter->lastText().toStdString();
    d->dtpInicio->SetDate(QDate::currentDate().addDays(-1));
    d->dtpFim->SetDate(QDate::currentDate());
    d->dtpInicioChange();
    int linha = -1;
    for (int i = 0; i < d->Vendas().size(); ++i) {
        if (d->Vendas().at(i).IdMovimentacao == venda) {
            linha = i;
        }
    }
    ASSERT_GE(linha, 0);
    d->SelecionarVenda(linha);
    ASSERT_EQ(d->Itens().size(), 1);
    ASSERT_TRUE(d->DefinirQtdeDevolvida(0, Currency(2)));
    d->cbNatop->setCurrentIndex(d->cbNatop->findText(QStringLiteral("DEVOLUCAO DE VENDA"), Qt::MatchContains));
    d->cbEstoque->setCurrentIndex(0);
    presenter->shown.clear();
    d->btnGerar->click();
    Processar();
    ASSERT_EQ(Mensagens(), QStringList{QStringLiteral("Operação concluída com sucesso!")});
    const qint64 id =
        Escalar(QStringLiteral("SELECT MAX(idMovimentacao) FROM movimentacao WHERE finNFe = 4 AND modoMov = 'E'"))
            .toLongLong();
    ASSERT_GT(id, venda);
    // The sale's customer is the return note's, and the CFOP is the nature's for where she is.
    EXPECT_EQ(Linhas(QStringLiteral("SELECT m.idPessoa, m.nomePessoa, m.cpfCnpj, m.uf, m.cep, m.modFrete, i.codCfop "
                                    "FROM movimentacao m JOIN itens i ON i.idMovimentacao = m.idMovimentacao "
                                    "WHERE m.idMovimentacao = %1")
                         .arg(id)),
              QStringList{QStringLiteral("40|MARIA CLIENTE|52998224725|SP|01002000|9|1202")});
    const QString credito =
        Escalar(QStringLiteral("SELECT vValor FROM diferenca WHERE idPessoa = 40 AND tipo = 'C'")).toString();
    ASSERT_EQ(Currency::fromSql(credito), Currency(40));
    d->parentWidget()->close();
    Processar();

    const std::optional<TNotaNFe> nota = EditarEEmitir(principal, "EntradanoEstoque1", id, 40);
    ASSERT_TRUE(nota);
    Conferir(*nota);
    const TNoXML &inf = nota->InfNFe();
    EXPECT_EQ(inf.Valor(QStringLiteral("ide/finNFe")), QStringLiteral("4"));
    EXPECT_EQ(inf.Valor(QStringLiteral("ide/tpNF")), QStringLiteral("0"));
    EXPECT_EQ(inf.Valor(QStringLiteral("ide/NFref/refNFe")), chaveVenda);
    EXPECT_EQ(inf.Valor(QStringLiteral("det/prod/CFOP")), QStringLiteral("1202"));
    EXPECT_EQ(inf.Valor(QStringLiteral("dest/CPF")), QStringLiteral("52998224725"));
    EXPECT_EQ(inf.Valor(QStringLiteral("dest/xNome")), QStringLiteral("MARIA CLIENTE"));
    EXPECT_EQ(Currency::fromSql(inf.Valor(QStringLiteral("total/ICMSTot/vNF"))), Currency(40)) << "the credit";
}

// Goods going back to a supplier who is no customer: an exit of purpose 4 with CFOP 5202 that
// references the purchase; the exit editor finds the supplier by number (before, it offered
// customers only) and the note goes out to that supplier.
TEST_F(DevolucaoNotaTest, AReturnToASupplierOnlyPersonIsOfferedThatSupplier)
{
    REQUIRE_TEST_DB();
    const QString chaveCompra = Chave(7, "04310245000176");
    Segunda(QStringLiteral(
        "INSERT INTO movimentacao (stMov, tpNota, modoMov, dtMovimentacao, dtEmissao, hrEmissao, "
        "hrMovimentacao, idNatOp, idAidf, especie, serie, aidf, docProprio, finNFe, modFrete, tpEmissao, "
        "somaICMSST) VALUES ('M', 'NFe', 'S', CURDATE(), CURDATE(), '09:00:00', '09:00:00', 811, 920, 'NFe', '1', "
        "'NFE', 'S', 4, 9, '1', 'S')"));
    const qint64 id = Escalar(QStringLiteral("SELECT MAX(idMovimentacao) FROM movimentacao")).toLongLong();
    Segunda(QStringLiteral("INSERT INTO itens (idMovimentacao, idItem, idProduto, tipo, qtde, valUn, subTotal, "
                           "codCfop, idEstoque, orig, cstICMS, cstIPI, cstPIS, cstCOFINS, cancelado) VALUES "
                           "(%1, 1, 130, 'P', 1, 20, 20, '5202', 1, 0, '102', '-1', '07', '07', 'N')")
                .arg(id));
    Segunda(QStringLiteral("INSERT INTO notas_referenciadas (idMovimentacao, tipo, refNFe) VALUES (%1, 1, '%2')")
                .arg(id)
                .arg(chaveCompra));
    TJanelaPrincipalTeste principal(*janela, area);
    const std::optional<TNotaNFe> nota = EditarEEmitir(principal, "SaidanoEstoque1", id, 41);
    ASSERT_TRUE(nota);
    Conferir(*nota);
    const TNoXML &inf = nota->InfNFe();
    EXPECT_EQ(inf.Valor(QStringLiteral("ide/finNFe")), QStringLiteral("4"));
    EXPECT_EQ(inf.Valor(QStringLiteral("ide/tpNF")), QStringLiteral("1"));
    EXPECT_EQ(inf.Valor(QStringLiteral("ide/NFref/refNFe")), chaveCompra);
    EXPECT_EQ(inf.Valor(QStringLiteral("det/prod/CFOP")), QStringLiteral("5202"));
    EXPECT_EQ(inf.Valor(QStringLiteral("dest/CNPJ")), QStringLiteral("04310245000176"));
    EXPECT_EQ(inf.Valor(QStringLiteral("dest/xNome")), QStringLiteral("DISTRIBUIDORA PET LTDA"));
    EXPECT_EQ(Currency::fromSql(inf.Valor(QStringLiteral("total/ICMSTot/vNF"))), Currency(20));
}

} // namespace

} // namespace Teste_UfmdMovimentacaoNFe_Devolucao
