#include "reports/ui/UrptMovimentacaoAnalitico.h"

#include "core/CodedItems.h"
#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/UReportPreview.h"
#include "database/UDM1.h"
#include "reports/UFormatosRelatorio.h"
#include "shell/UVariaveisGlobais.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>

namespace {

const TColunasLinha UrptMovimentacaoAnalitico_Mov{
    {0, 18, 90, 110, 122, 132, 156, 180, 204, 228, 252, 276},
    {false, false, false, false, false, true, true, true, true, true, true}};
const TColunasLinha UrptMovimentacaoAnalitico_Item{{10, 20, 38, 130, 142, 165, 190, 215},
                                                   {false, false, false, false, true, true, true}};
const TColunasLinha UrptMovimentacaoAnalitico_Pgto{{10, 30, 45, 70, 95, 120, 145, 200},
                                                   {false, false, false, true, false, true, false}};

Currency UrptMovimentacaoAnalitico_V(TDataSet &q, const char *campo)
{
    return DinheiroDoBanco(q.FieldByName(QLatin1String(campo))->Value());
}

QString UrptMovimentacaoAnalitico_D(TDataSet &q, const char *campo)
{
    const QDate d = q.FieldByName(QLatin1String(campo))->AsDate();
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

TLinhaRelatorio UrptMovimentacaoAnalitico_Cab(const TColunasLinha &c, const QStringList &t)
{
    TLinhaRelatorio l{&c, t};
    l.Negrito = true;
    return l;
}

QStringList UrptMovimentacaoAnalitico_Valores(const TTotaisMovimento &t)
{
    return {t.TotalBruto.toBrazilian(2), t.BcIcms.toBrazilian(2),   t.ValIcms.toBrazilian(2),
            t.OutrDesp.toBrazilian(2),   t.Desconto.toBrazilian(2), t.ValorTotal.toBrazilian(2)};
}

} // namespace

TrptMovimentacaoAnalitico::TrptMovimentacaoAnalitico(QWidget *parent) : TrptGerencial({}, parent)
{
    setWindowTitle(QStringLiteral("Movimentação Analítica"));
    QuickRep.Titulo = QStringLiteral("Movimentação do Estoque");
    QuickRep.Paisagem = true;
    QuickRep.Summary = false;
    cbOperacao = AddFiltro(QStringLiteral("Operação"), new QComboBox(this));
    cbOperacao->setObjectName(QStringLiteral("cbOperacao"));
    cbOperacao->addItems({QStringLiteral("Todos"), QStringLiteral("[E] Entrada"), QStringLiteral("[S] Saída")});
    AddPeriodo(QStringLiteral("Período de"), dpInicio, dpFim, QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    dpFim->setDateTime(QDateTime(dpFim->date(), QTime(23, 59, 59)));
    cbEspecie = AddFiltro(QStringLiteral("Espécie"), new TComboBoxEx2(this));
    cbEspecie->setObjectName(QStringLiteral("cbEspecie"));
    cbNatOp = AddFiltro(QStringLiteral("Natureza de operação"), new TComboBoxEx2(this));
    cbNatOp->setObjectName(QStringLiteral("cbNatOp"));
    btnDestinatario = AddBusca(QStringLiteral("Destinatário"), edtPessoa, QStringLiteral("edtPessoa"),
                               QStringLiteral("btnDestinatario"), QStringLiteral("[0] TODOS"));
    connect(btnDestinatario, &QPushButton::clicked, this, &TrptMovimentacaoAnalitico::btnDestinatarioClick);
    cbDetalhamento = AddFiltro(QString(), new QCheckBox(QStringLiteral("Analítico"), this));
    cbDetalhamento->setObjectName(QStringLiteral("cbDetalhamento"));
    connect(cbDetalhamento, &QCheckBox::clicked, this, &TrptMovimentacaoAnalitico::cbDetalhamentoClick);
    btnProdutos = AddBusca(QStringLiteral("Produtos"), edtProdutos, QStringLiteral("edtProdutos"),
                           QStringLiteral("btnProdutos"), QStringLiteral("[0] TODOS"));
    connect(btnProdutos, &QPushButton::clicked, this, &TrptMovimentacaoAnalitico::btnProdutosClick);
    cbFormaPgto = AddFiltro(QString(), new QCheckBox(QStringLiteral("Forma Pgto."), this));
    cbFormaPgto->setObjectName(QStringLiteral("cbFormaPgto"));
    connect(cbFormaPgto, &QCheckBox::clicked, this, &TrptMovimentacaoAnalitico::cbFormaPgtoClick);
    cbTipoPg = AddFiltro(QStringLiteral("Formas de Pgto."), new TComboBoxEx2(this));
    cbTipoPg->setObjectName(QStringLiteral("cbTipoPg"));
    cbResumo = AddFiltro(QString(), new QCheckBox(QStringLiteral("Resumo"), this));
    cbResumo->setObjectName(QStringLiteral("cbResumo"));

    QStringList especies{QStringLiteral("- Todas")};
    QStringList naturezas{QStringLiteral("- Todas")};
    QStringList tipos{QStringLiteral("- Todas")};
    if (DM1 && DM1->ZConnection->Connected()) {
        TDataSet q(DM1->ZConnection);
        q.ReadOnly = true;
        q.SetSQL(SqlEspeciesMovimentacao());
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            especies << QLatin1Char('[') + q.Fields(0)->AsString() + QLatin1Char(']');
        }
        const QSqlDatabase db = DM1->ZConnection->Db();
        naturezas =
            ListFromQuery(db, QStringLiteral("SELECT idNatOp, descricao FROM nat_op ORDER BY descricao"),
                          QStringLiteral("idNatOp"), false, QStringLiteral("Todas"), QStringLiteral("descricao"));
        tipos = ListFromQuery(db, QStringLiteral("SELECT codTipoPg, descricao FROM tipo_pg ORDER BY codTipoPg"),
                              QStringLiteral("codTipoPg"), false, QStringLiteral("Todas"), QStringLiteral("descricao"));
    }
    cbEspecie->SetItems(especies);
    cbEspecie->SetItemIndex(0);
    cbNatOp->SetItems(naturezas);
    cbNatOp->SetItemIndex(0);
    cbTipoPg->SetItems(tipos);
    cbTipoPg->SetItemIndex(0);
    edtProdutos->setEnabled(false);
    btnProdutos->setEnabled(false);
    cbTipoPg->setEnabled(false);
    InstalarLinhas(QuickRep, m_linhas);
}

void TrptMovimentacaoAnalitico::cbDetalhamentoClick()
{
    edtProdutos->setText(QStringLiteral("[0] Todos"));
    edtProdutos->setEnabled(cbDetalhamento->isChecked());
    btnProdutos->setEnabled(cbDetalhamento->isChecked());
}

void TrptMovimentacaoAnalitico::cbFormaPgtoClick()
{
    cbTipoPg->SetItemIndex(0);
    cbTipoPg->setEnabled(cbFormaPgto->isChecked());
}

void TrptMovimentacaoAnalitico::btnDestinatarioClick()
{
    const QString colunas = QStringLiteral(
        "p.idPessoa AS ID, p.tipo AS Tipo, p.razaoSocial AS `Razão Social`, p.cpfCnpj AS `CPF / CNPJ`, p.rgIe AS "
        "`RG / IE`, p.codPais AS `Cod. País`, pa.pais AS `País`, c.uf AS UF, c.cidade AS Cidade, p.codCidade AS "
        "`Cod. Cidade`, p.bairro AS Bairro, p.logradouro AS Logradouro, p.numero AS `Número`, p.complemento AS "
        "Complemento, p.cep AS cep, p.tel AS Telefone, p.email AS `e-mail`");
    Buscar("btnDestinatarioClick", QStringLiteral("Lista auxiliar de Clientes/Fornecedores"),
           {
               QStringLiteral(
                   "SELECT * FROM (SELECT 0 AS ID, '' AS Tipo, ' Todos' AS `Razão Social`, '' AS `CPF / CNPJ`,"),
               QStringLiteral("       '' AS `RG / IE`, '' AS `Cod. País`, '' AS `País`, '' AS UF, '' AS Cidade,"),
               QStringLiteral("       '' AS `Cod. Cidade`, '' AS Bairro, '' AS Logradouro, '' AS `Número`,"),
               QStringLiteral("       '' AS Complemento, '' AS cep, '' AS Telefone, '' AS `e-mail`"),
               QStringLiteral("UNION ALL SELECT ") + colunas,
               QStringLiteral("  FROM pessoas p"),
               QStringLiteral("  LEFT JOIN cidades c ON c.codCidade = p.codCidade"),
               QStringLiteral("  LEFT JOIN paises pa ON pa.codPais = p.codPais"),
               QStringLiteral(" WHERE (p.tpCliente = 'S' OR p.tpFornecedor = 'S')"),
               QStringLiteral("   AND (p.idPessoa LIKE '%%' OR p.tipo LIKE '%%' OR p.razaoSocial LIKE '%%'"),
               QStringLiteral("     OR p.cpfCnpj LIKE '%%' OR p.rgIe LIKE '%%' OR p.codPais LIKE '%%'"),
               QStringLiteral("     OR pa.pais LIKE '%%' OR c.uf LIKE '%%' OR c.cidade LIKE '%%'"),
               QStringLiteral("     OR p.codCidade LIKE '%%'"),
               QStringLiteral("     OR p.bairro LIKE '%%' OR p.logradouro LIKE '%%' OR p.numero LIKE '%%'"),
               QStringLiteral(
                   "     OR p.complemento LIKE '%%' OR p.cep LIKE '%%' OR p.tel LIKE '%%' OR p.email LIKE '%%')"),
               QStringLiteral(") b ORDER BY ID"),
           },
           [this](TDataSet &q) { MostrarCodigo(edtPessoa, q, QStringLiteral("ID"), QStringLiteral("Razão Social")); });
}

void TrptMovimentacaoAnalitico::btnProdutosClick()
{
    Buscar(
        "btnProdutosClick", QStringLiteral("Lista auxiliar de Produtos"),
        {
            QStringLiteral("SELECT * FROM (SELECT 0 AS ID, '' AS tipo, '' AS `Cod. Barras`, 'Todos' AS Nome,"),
            QStringLiteral("       '' AS `Unid.`, NULL AS `Val. Venda`, NULL AS Estoque, '' AS `Referência`,"),
            QStringLiteral("       '' AS grupo, '' AS cstICMS, NULL AS vAquisicao, NULL AS pICMS, NULL AS Custo"),
            QStringLiteral("UNION ALL SELECT p.idProduto, g.tipo, p.codBarras, p.nome, p.un, p.valVenda, pe.estoque,"),
            QStringLiteral("       p.referencia, g.descricao, p.cstICMS, p.valAquisicao, p.pICMS, p.custo"),
            QStringLiteral("  FROM produtos p"),
            QStringLiteral("  JOIN produtos_estoque pe ON pe.idProduto = p.idProduto"),
            QStringLiteral("  LEFT JOIN grupo_produtos g ON g.idgrupoProduto = p.idgrupoProduto"),
            QStringLiteral(" WHERE p.status = 'A'"),
            QStringLiteral("   AND (p.idProduto LIKE '%%' OR g.tipo LIKE '%%' OR p.codBarras LIKE '%%'"),
            QStringLiteral("     OR p.nome LIKE '%%' OR p.un LIKE '%%' OR p.valVenda LIKE '%%'"),
            QStringLiteral("     OR pe.estoque LIKE '%%'"),
            QStringLiteral("     OR p.referencia LIKE '%%' OR g.descricao LIKE '%%' OR p.cstICMS LIKE '%%'"),
            QStringLiteral("     OR p.valAquisicao LIKE '%%' OR p.pICMS LIKE '%%' OR p.custo LIKE '%%')"),
            QStringLiteral(") b ORDER BY ID"),
        },
        [this](TDataSet &q) { MostrarCodigo(edtProdutos, q, QStringLiteral("ID"), QStringLiteral("Nome")); });
}

void TrptMovimentacaoAnalitico::BtnPrintClick()
{
    if (!zqMestre->Connection()) {
        throw Exception(QStringLiteral("Não há conexão com o banco de dados."));
    }
    TConexao *con = zqMestre->Connection();
    m_linhas.clear();
    Totais.Zerar();
    {
        const TCursorEspera espera;
        TFiltroMovimentacaoAnalitico f;
        f.Inicio = dpInicio->dateTime();
        f.Fim = dpFim->dateTime();
        if (cbOperacao->currentIndex() > 0) {
            f.ModoMov = BracketCode(cbOperacao->currentText());
        }
        if (cbEspecie->currentIndex() > 0) {
            f.Especie = BracketCode(cbEspecie->currentText());
        }
        if (cbNatOp->currentIndex() > 0) {
            f.IdNatOp = BracketCode(cbNatOp->currentText()).toInt();
        }
        const bool analitico = cbDetalhamento->isChecked();
        const bool pagamentos = cbFormaPgto->isChecked();
        if (pagamentos && cbTipoPg->currentIndex() > 0) {
            f.CodTipoPg = BracketCode(cbTipoPg->currentText());
        }
        const qint64 produto = CodigoDaCaixa(edtProdutos).value_or(0);
        if (analitico && produto > 0) {
            f.IdProduto = produto;
        }
        const qint64 pessoa = CodigoDaCaixa(edtPessoa).value_or(0);
        if (pessoa > 0) {
            f.IdPessoa = pessoa;
        }
        const bool porItens = analitico && f.IdProduto.has_value();

        const QString subtitulo = f.ModoMov == QLatin1String("E")   ? QStringLiteral("Notas Fiscais de Entrada")
                                  : f.ModoMov == QLatin1String("S") ? QStringLiteral("Notas Fiscais de Saída")
                                                                    : QStringLiteral("Notas Fiscais de Entrada/Saída");
        const TLinhaRelatorio cabecalho = UrptMovimentacaoAnalitico_Cab(
            UrptMovimentacaoAnalitico_Mov,
            {QStringLiteral("NF"), QStringLiteral("Destinatário/Emitente"), QStringLiteral("Dt. Mov"),
             QStringLiteral("Esp."), QStringLiteral("Tipo"), QStringLiteral("Total Bruto"), QStringLiteral("BC ICMS"),
             QStringLiteral("Val. ICMS"), QStringLiteral("Outr. Desp."), QStringLiteral("Desconto"),
             QStringLiteral("Valor Total")});
        TDataSet mestre(con);
        AbrirSqlRelatorio(mestre, SqlMovimentacaoAnalitica(f));
        if (!mestre.IsEmpty()) {
            TLinhaRelatorio sub{nullptr, {subtitulo}};
            sub.Negrito = true;
            m_linhas << sub;
            if (!analitico && !pagamentos) {
                m_linhas << cabecalho;
            }
        }
        for (mestre.First(); !mestre.Eof(); mestre.Next()) {
            const QString modo = mestre.FieldByName(QStringLiteral("modoMov"))->AsString();
            const qint64 id = mestre.FieldByName(QStringLiteral("idMovimentacao"))->AsInt64();
            const TTotaisMovimento mov{UrptMovimentacaoAnalitico_V(mestre, "totalBruto"),
                                       UrptMovimentacaoAnalitico_V(mestre, "bcICMS"),
                                       UrptMovimentacaoAnalitico_V(mestre, "valICMS"),
                                       UrptMovimentacaoAnalitico_V(mestre, "valOutrasDespesas"),
                                       UrptMovimentacaoAnalitico_V(mestre, "valDesconto"),
                                       UrptMovimentacaoAnalitico_V(mestre, "totalLiquido")};
            if (!porItens) {
                Totais.Adicionar(modo, mov);
            }
            if (analitico || pagamentos) {
                m_linhas << cabecalho;
            }
            m_linhas << TLinhaRelatorio{&UrptMovimentacaoAnalitico_Mov,
                                        QStringList{mestre.FieldByName(QStringLiteral("numNF"))->AsString(),
                                                    mestre.FieldByName(QStringLiteral("nomePessoa"))->AsString(),
                                                    UrptMovimentacaoAnalitico_D(mestre, "dtMovimentacao"),
                                                    mestre.FieldByName(QStringLiteral("tpNota"))->AsString(), modo} +
                                            UrptMovimentacaoAnalitico_Valores(mov),
                                        gZebrado};
            gZebrado = !gZebrado;
            if (analitico) {
                m_linhas << UrptMovimentacaoAnalitico_Cab(UrptMovimentacaoAnalitico_Item,
                                                          {QStringLiteral("Item"), QStringLiteral("Cod.Prod"),
                                                           QStringLiteral("Nome do Produto"), QStringLiteral("UN"),
                                                           QStringLiteral("Qtde"), QStringLiteral("Val. Unit"),
                                                           QStringLiteral("Sub. Total")});
                TDataSet itens(con);
                AbrirSqlRelatorio(itens, SqlItensMovimentacaoAnalitica(id, f.IdProduto));
                for (itens.First(); !itens.Eof(); itens.Next()) {
                    const bool cancelado =
                        itens.FieldByName(QStringLiteral("cancelado"))->AsString() == QLatin1String("S");
                    if (porItens && !cancelado) {
                        Totais.Adicionar(modo, {UrptMovimentacaoAnalitico_V(itens, "subTotal"),
                                                UrptMovimentacaoAnalitico_V(itens, "bcICMS"),
                                                UrptMovimentacaoAnalitico_V(itens, "vICMS"),
                                                UrptMovimentacaoAnalitico_V(itens, "valOutrasDespesas"),
                                                UrptMovimentacaoAnalitico_V(itens, "valDesconto"),
                                                UrptMovimentacaoAnalitico_V(itens, "totalLiquido")});
                    }
                    TLinhaRelatorio l{&UrptMovimentacaoAnalitico_Item,
                                      {itens.FieldByName(QStringLiteral("idItem"))->AsString(),
                                       itens.FieldByName(QStringLiteral("idProduto"))->AsString(),
                                       itens.FieldByName(QStringLiteral("nome"))->AsString(),
                                       itens.FieldByName(QStringLiteral("un"))->AsString(),
                                       UrptMovimentacaoAnalitico_V(itens, "qtde").toBrazilian(3),
                                       UrptMovimentacaoAnalitico_V(itens, "valUn").toBrazilian(3),
                                       UrptMovimentacaoAnalitico_V(itens, "subTotal").toBrazilian(3)}};
                    l.Riscado = cancelado;
                    m_linhas << l;
                }
            }
            if (pagamentos) {
                m_linhas << UrptMovimentacaoAnalitico_Cab(UrptMovimentacaoAnalitico_Pgto,
                                                          {QStringLiteral("Conta"), QStringLiteral("Parcela"),
                                                           QStringLiteral("Dt. Vencimento"), QStringLiteral("Valor"),
                                                           QStringLiteral("Dt. Baixa"), QStringLiteral("V. Pago"),
                                                           QStringLiteral("Forma Pgto.")});
                TDataSet contas(con);
                AbrirSqlRelatorio(contas, SqlPagamentosMovimentacao(id));
                for (contas.First(); !contas.Eof(); contas.Next()) {
                    m_linhas << TLinhaRelatorio{&UrptMovimentacaoAnalitico_Pgto,
                                                {contas.FieldByName(QStringLiteral("conta"))->AsString(),
                                                 contas.FieldByName(QStringLiteral("parcelas"))->AsString(),
                                                 UrptMovimentacaoAnalitico_D(contas, "dtVencimento"),
                                                 UrptMovimentacaoAnalitico_V(contas, "valor").toBrazilian(2),
                                                 UrptMovimentacaoAnalitico_D(contas, "dtBaixa"),
                                                 UrptMovimentacaoAnalitico_V(contas, "valBaixa").toBrazilian(2),
                                                 contas.FieldByName(QStringLiteral("descricao"))->AsString()}};
                }
            }
        }
        if (!m_linhas.isEmpty()) {
            TLinhaRelatorio regua;
            regua.Regua = true;
            m_linhas << regua;
            m_linhas << UrptMovimentacaoAnalitico_Cab(UrptMovimentacaoAnalitico_Mov,
                                                      {QString(), QString(), QString(), QString(), QString(),
                                                       QStringLiteral("TOTAL BRUTO"), QStringLiteral("BC ICMS"),
                                                       QStringLiteral("VAL ICMS"), QStringLiteral("OUTR. DESP."),
                                                       QStringLiteral("DESCONTO"), QStringLiteral("VALOR TOTAL")});
            m_linhas << TLinhaRelatorio{
                &UrptMovimentacaoAnalitico_Mov,
                QStringList{QString(), QStringLiteral("ENTRADA"), QString(), QString(), QString()} +
                    UrptMovimentacaoAnalitico_Valores(Totais.Entrada)};
            m_linhas << TLinhaRelatorio{
                &UrptMovimentacaoAnalitico_Mov,
                QStringList{QString(), QStringLiteral("SAÍDA"), QString(), QString(), QString()} +
                    UrptMovimentacaoAnalitico_Valores(Totais.Saida)};
            if (cbResumo->isChecked()) {
                TLinhaRelatorio titulo{nullptr, {QStringLiteral("Resumo")}};
                titulo.Negrito = true;
                m_linhas << titulo;
                auto mono = [this](const QString &texto) {
                    TLinhaRelatorio l{nullptr, {texto}};
                    l.Mono = true;
                    m_linhas << l;
                };
                mono(CabecalhoResumoMovimentacao());
                mono(QString(100, QLatin1Char('=')));
                TDataSet resumo(con);
                AbrirSqlRelatorio(resumo, SqlResumoMovimentacao(f));
                for (resumo.First(); !resumo.Eof(); resumo.Next()) {
                    mono(LinhaResumoMovimentacao(resumo.FieldByName(QStringLiteral("idProduto"))->AsInt64(),
                                                 resumo.FieldByName(QStringLiteral("nome"))->AsString(),
                                                 UrptMovimentacaoAnalitico_V(resumo, "Entrada"),
                                                 UrptMovimentacaoAnalitico_V(resumo, "Saida"),
                                                 UrptMovimentacaoAnalitico_V(resumo, "Saldo")));
                }
                mono(QString(100, QLatin1Char('-')));
            }
        }
        const QString natureza =
            cbNatOp->currentIndex() > 0 ? TextWithoutBracketCode(cbNatOp->currentText()).trimmed() : QString();
        QuickRep.Filtro = QStringLiteral("Período de: ") + TextoDataHora(f.Inicio) + QStringLiteral(" a ") +
                          TextoDataHora(f.Fim) + QStringLiteral(" Operação: ") + cbOperacao->currentText() +
                          QStringLiteral(" Espécie: ") + f.Especie + QStringLiteral(" Nat. Op.: ") + natureza;
    }
    QuickRepBeforePrint();
    if (Empresa.CNPJ.isEmpty()) {
        // No company block without the company's tax number.
        QuickRep.Empresa.clear();
        QuickRep.Logo = QImage();
    }
    PrintReport(QuickRep, this, windowTitle(), true);
}
