#include "reports/ui/UrptProdutosTributacao.h"

#include "core/CodedItems.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/ui/ComboBoxEx2.h"
#include "database/UDM1.h"
#include "fiscal/URegimeICMS.h"
#include "registries/Cst.h"
#include "reports/UFormatosRelatorio.h"
#include "reports/URelatoriosFiscais.h"
#include "shell/UVariaveisGlobais.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

namespace {

// The PIS exit codes of the report; COFINS also offers 03.
QStringList UrptProdutosTributacao_Pis(bool cofins)
{
    QStringList r{QStringLiteral("Todos"),
                  QStringLiteral("[01] Operação Tributável (base de cálculo = valor da operação alíquota normal "
                                 "(cumulativo/não cumulativo))"),
                  QStringLiteral("[02] Operação Tributável (base de cálculo = valor da operação (alíquota "
                                 "diferenciada))")};
    if (cofins) {
        r << QStringLiteral("[03] Operação Tributável (base de cálculo = quantidade vendida x alíquota por unidade de "
                            "produto)");
    }
    r << QStringLiteral("[04] Operação Tributável (tributação monofásica (alíquota zero))")
      << QStringLiteral("[06] Operação Tributável (alíquota zero)")
      << QStringLiteral("[07] Operação Isenta da Contribuição")
      << QStringLiteral("[08] Operação Sem Incidência da Contribuição")
      << QStringLiteral("[09] Operação com Suspensão da Contribuição")
      << QStringLiteral("[49] Outras Operações de Saída") << QStringLiteral("[99] Outras Operações");
    return r;
}

QString UrptProdutosTributacao_T(const TReportRow &r, const char *campo)
{
    return r[QLatin1String(campo)].toString();
}

QString UrptProdutosTributacao_Taxa(const TReportRow &r, const char *campo)
{
    return DinheiroDoBanco(r[QLatin1String(campo)]).toBrazilian(2, true);
}

// One "label value" pair at x, y (millimetres from the band's corner).
void UrptProdutosTributacao_Par(QPainter &p, const QRectF &r, const TReportDesenhoInfo &info, double x, double y,
                                const QString &rotulo, const QString &valor)
{
    p.setFont(info.Fonte(7.5, true));
    const QRectF a(r.left() + x, r.top() + y, 80, 4.5);
    p.drawText(a, int(Qt::AlignLeft | Qt::AlignVCenter), rotulo);
    const double w =
        QFontMetricsF(info.Fonte(7.5, true), info.Dispositivo).horizontalAdvance(rotulo + QLatin1Char(' '));
    p.setFont(info.Fonte(7.5));
    p.drawText(QRectF(a.left() + w, a.top(), 90, 4.5), int(Qt::AlignLeft | Qt::AlignVCenter), valor);
}

} // namespace

TrptProdutosTributacao::TrptProdutosTributacao(QWidget *parent) : TrptGerencial({}, parent)
{
    setWindowTitle(QStringLiteral("Produtos por Tributação"));
    QuickRep.Titulo = QStringLiteral("Produto por Tributação");
    QuickRep.Paisagem = true;
    QuickRep.Summary = false;
    BitBtn1 = AddBusca(QStringLiteral("Produto"), edtProduto, QStringLiteral("edtProduto"), QStringLiteral("BitBtn1"),
                       QStringLiteral("TODOS"));
    connect(BitBtn1, &QPushButton::clicked, this, &TrptProdutosTributacao::BitBtn1Click);
    cbGrupoProduto = AddFiltro(QStringLiteral("Grupo de Produtos"), new TComboBoxEx2(this));
    cbGrupoProduto->setObjectName(QStringLiteral("cbGrupoProduto"));
    bitNCM = AddBusca(QStringLiteral("NCM"), edNCM, QStringLiteral("edNCM"), QStringLiteral("bitNCM"),
                      QStringLiteral("TODOS"));
    connect(bitNCM, &QPushButton::clicked, this, &TrptProdutosTributacao::bitNCMClick);
    cbStatus = AddFiltro(QStringLiteral("Status"), new QComboBox(this));
    cbStatus->setObjectName(QStringLiteral("cbStatus"));
    cbStatus->addItems({QStringLiteral("Todos"), QStringLiteral("[A] Ativo"), QStringLiteral("[I] Inativo")});
    cbStatus->setCurrentIndex(1);
    cbICMS = AddFiltro(QStringLiteral("CST ICMS"), new QComboBox(this));
    cbICMS->setObjectName(QStringLiteral("cbICMS"));
    cbICMS->addItem(QStringLiteral("Todos"));
    cbICMS->addItems(TCst::Icms());
    cbPIS = AddFiltro(QStringLiteral("CST PIS"), new QComboBox(this));
    cbPIS->setObjectName(QStringLiteral("cbPIS"));
    cbPIS->addItems(UrptProdutosTributacao_Pis(false));
    cbCOFINS = AddFiltro(QStringLiteral("CST COFINS"), new QComboBox(this));
    cbCOFINS->setObjectName(QStringLiteral("cbCOFINS"));
    cbCOFINS->addItems(UrptProdutosTributacao_Pis(true));
    for (QComboBox *c : {cbICMS, cbPIS, cbCOFINS}) {
        c->setMaximumWidth(420);
    }
    cbTabelaPrecos = AddFiltro(QStringLiteral("Tabela de preços"), new TComboBoxEx2(this));
    cbTabelaPrecos->setObjectName(QStringLiteral("cbTabelaPrecos"));
    QStringList grupos{QStringLiteral("- Todos")};
    QStringList tabelas{QStringLiteral("- Padrão")};
    if (DM1 && DM1->ZConnection->Connected()) {
        const QSqlDatabase db = DM1->ZConnection->Db();
        grupos = ListFromQuery(
            db, QStringLiteral("SELECT idgrupoProduto, descricao FROM grupo_produtos ORDER BY descricao"),
            QStringLiteral("idgrupoProduto"), false, QStringLiteral("Todos"), QStringLiteral("descricao"));
        tabelas =
            ListFromQuery(db, QStringLiteral("SELECT idTabelaPreco, nome FROM tabela_precos ORDER BY idTabelaPreco"),
                          QStringLiteral("idTabelaPreco"), false, QStringLiteral("Padrão"), QStringLiteral("nome"));
    }
    cbGrupoProduto->SetItems(grupos);
    cbGrupoProduto->SetItemIndex(0);
    cbTabelaPrecos->SetItems(tabelas);
    cbTabelaPrecos->SetItemIndex(0);
    Button1 = new QPushButton(QStringLiteral("Limpar"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    lyFiltros->addRow(QString(), Button1);
    connect(Button1, &QPushButton::clicked, this, &TrptProdutosTributacao::Button1Click);

    QuickRep.AddBandaLivre(
        24,
        [](QPainter &p, const QRectF &r, const TReportDesenhoInfo &info) {
            const TReportRow &l = info.Row;
            p.setPen(QPen(Qt::black, 0));
            UrptProdutosTributacao_Par(p, r, info, 0, 0, QStringLiteral("Produto:"),
                                       UrptProdutosTributacao_T(l, "Produto"));
            UrptProdutosTributacao_Par(p, r, info, 120, 0, QStringLiteral("Grupo:"),
                                       UrptProdutosTributacao_T(l, "Grupo"));
            UrptProdutosTributacao_Par(p, r, info, 0, 4.5, QStringLiteral("Un:"), UrptProdutosTributacao_T(l, "un"));
            UrptProdutosTributacao_Par(p, r, info, 30, 4.5, QStringLiteral("NCM:"), UrptProdutosTributacao_T(l, "ncm"));
            UrptProdutosTributacao_Par(p, r, info, 80, 4.5, QStringLiteral("Val. Compra:"),
                                       DinheiroDoBanco(l[QStringLiteral("valCompra")]).toBrazilian(3, true));
            UrptProdutosTributacao_Par(p, r, info, 140, 4.5, QStringLiteral("Val. Venda:"),
                                       DinheiroDoBanco(l[QStringLiteral("valVenda")]).toBrazilian(2, true));
            p.setFont(info.Fonte(8, true));
            p.drawText(QRectF(r.left(), r.top() + 9, 60, 4.5), int(Qt::AlignLeft | Qt::AlignVCenter),
                       QStringLiteral("Tributação"));
            const double y1 = 13.5;
            const double y2 = 18;
            UrptProdutosTributacao_Par(p, r, info, 0, y1, QStringLiteral("CST ICMS/CSOSN:"),
                                       UrptProdutosTributacao_T(l, "cstICMS"));
            UrptProdutosTributacao_Par(p, r, info, 45, y1, QStringLiteral("ICMS %:"),
                                       UrptProdutosTributacao_Taxa(l, "pICMS"));
            UrptProdutosTributacao_Par(p, r, info, 80, y1, QStringLiteral("Red. ICMS %:"),
                                       UrptProdutosTributacao_Taxa(l, "pRedICMS"));
            UrptProdutosTributacao_Par(p, r, info, 120, y1, QStringLiteral("ICMS ST %:"),
                                       UrptProdutosTributacao_Taxa(l, "pICMSST"));
            UrptProdutosTributacao_Par(p, r, info, 160, y1, QStringLiteral("Agr. ICMS ST %:"),
                                       UrptProdutosTributacao_Taxa(l, "pAgrICMSST"));
            UrptProdutosTributacao_Par(p, r, info, 210, y1, QStringLiteral("Red. ICMS ST %:"),
                                       UrptProdutosTributacao_Taxa(l, "pRedICMSST"));
            UrptProdutosTributacao_Par(p, r, info, 0, y2, QStringLiteral("CST PIS:"),
                                       UrptProdutosTributacao_T(l, "cstPIS"));
            UrptProdutosTributacao_Par(p, r, info, 30, y2, QStringLiteral("PIS %:"),
                                       UrptProdutosTributacao_Taxa(l, "pPIS"));
            UrptProdutosTributacao_Par(p, r, info, 60, y2, QStringLiteral("Nat. Receita PIS:"),
                                       UrptProdutosTributacao_T(l, "natReceitaPIS"));
            UrptProdutosTributacao_Par(p, r, info, 110, y2, QStringLiteral("CST COFINS:"),
                                       UrptProdutosTributacao_T(l, "cstCOFINS"));
            UrptProdutosTributacao_Par(p, r, info, 145, y2, QStringLiteral("COFINS %:"),
                                       UrptProdutosTributacao_Taxa(l, "pCOFINS"));
            UrptProdutosTributacao_Par(p, r, info, 180, y2, QStringLiteral("Nat. Receita COFINS:"),
                                       UrptProdutosTributacao_T(l, "natReceitaCOFINS"));
            p.drawLine(QPointF(r.left(), r.bottom() - 0.5), QPointF(r.right(), r.bottom() - 0.5));
        },
        TReportBandaLugar::PorLinha);
    QuickRep.AddResumo(
        QStringLiteral("Quantidade de Produtos:"),
        [](const TReportRows &, int a, int b) { return QVariant(QString::number(b < a ? 0 : b - a + 1)); },
        TReportFormat::Text);
}

void TrptProdutosTributacao::habilitarFiltros(bool sim)
{
    for (QWidget *w :
         std::initializer_list<QWidget *>{cbGrupoProduto, edNCM, bitNCM, cbStatus, cbICMS, cbPIS, cbCOFINS}) {
        w->setEnabled(sim);
    }
}

void TrptProdutosTributacao::BitBtn1Click()
{
    Buscar("BitBtn1Click", QStringLiteral("Lista Auxiliar de Produtos"),
           {
               QStringLiteral("SELECT p.idProduto AS ID, p.nome AS Produto, p.referencia AS `Referência`,"),
               QStringLiteral("       g.descricao AS Grupo, pe.estoque AS Estoque, p.descricao AS `Descrição`,"),
               QStringLiteral("       p.valCompra AS `Val. Compra`, p.valVenda AS `Val. Venda`"),
               QStringLiteral("  FROM produtos p"),
               QStringLiteral("  LEFT JOIN grupo_produtos g ON g.idgrupoProduto = p.idgrupoProduto"),
               QStringLiteral("  LEFT JOIN produtos_estoque pe ON pe.idProduto = p.idProduto"),
               QStringLiteral(" WHERE (p.idProduto LIKE '%%' OR p.nome LIKE '%%' OR g.descricao LIKE '%%'"),
               QStringLiteral("    OR p.descricao LIKE '%%' OR p.referencia LIKE '%%' OR p.valCompra LIKE '%%'"),
               QStringLiteral("    OR p.valVenda LIKE '%%')"),
               QStringLiteral(" ORDER BY p.idProduto"),
           },
           [this](TDataSet &q) {
               Button1Click();
               MostrarCodigo(edtProduto, q, QStringLiteral("ID"), QStringLiteral("Produto"));
               edtProduto->setText(edtProduto->text().toUpper());
               habilitarFiltros(false);
           });
}

void TrptProdutosTributacao::bitNCMClick()
{
    Buscar("bitNCMClick", QStringLiteral("Lista Auxiliar de NCMs"),
           {
               QStringLiteral("SELECT n.codNcm AS NCM, n.descricao AS `Descrição`"),
               QStringLiteral("  FROM ncm n"),
               QStringLiteral(" WHERE (n.codNcm LIKE '%%' OR n.descricao LIKE '%%')"),
               QStringLiteral(" ORDER BY n.codNcm"),
           },
           [this](TDataSet &q) {
               MostrarCodigo(edNCM, q, QStringLiteral("NCM"), QStringLiteral("Descrição"));
               edNCM->setText(edNCM->text().toUpper());
           });
}

void TrptProdutosTributacao::Button1Click()
{
    edtProduto->setText(QStringLiteral("TODOS"));
    edNCM->setText(QStringLiteral("TODOS"));
    habilitarFiltros(true);
    cbGrupoProduto->SetItemIndex(0);
    cbICMS->setCurrentIndex(0);
    cbPIS->setCurrentIndex(0);
    cbCOFINS->setCurrentIndex(0);
    cbStatus->setCurrentIndex(1);
}

void TrptProdutosTributacao::Filtrar()
{
    TFiltroProdutosTributacao f;
    f.CstComOrigem = RegimeICMS::UsaCST(Empresa.CRT);
    if (edtProduto->text() != QLatin1String("TODOS")) {
        f.IdProduto = BracketCode(edtProduto->text()).toLongLong();
    }
    if (cbGrupoProduto->currentIndex() > 0) {
        f.IdGrupo = BracketCode(cbGrupoProduto->currentText()).toInt();
    }
    if (edNCM->text() != QLatin1String("TODOS")) {
        f.Ncm = BracketCode(edNCM->text());
    }
    if (cbStatus->currentIndex() > 0) {
        f.Status = BracketCode(cbStatus->currentText());
    }
    if (cbICMS->currentIndex() > 0) {
        f.CstIcms = BracketCode(cbICMS->currentText());
    }
    if (cbPIS->currentIndex() > 0) {
        f.CstPis = BracketCode(cbPIS->currentText());
    }
    if (cbCOFINS->currentIndex() > 0) {
        f.CstCofins = BracketCode(cbCOFINS->currentText());
    }
    if (cbTabelaPrecos->currentIndex() > 0) {
        f.IdTabelaPreco = BracketCode(cbTabelaPrecos->currentText()).toInt();
    }
    AddSQL(SqlProdutosTributacao(f));
    QuickRep.Filtro = QStringLiteral("Produto: ") + edtProduto->text() + QStringLiteral(", Grupo: ") +
                      cbGrupoProduto->currentText() + QStringLiteral(", NCM: ") + edNCM->text().left(20) +
                      QStringLiteral(", Status: ") + cbStatus->currentText() + QStringLiteral(", CST ICMS: ") +
                      cbICMS->currentText().left(20) + QStringLiteral(", CST PIS: ") + cbPIS->currentText().left(15) +
                      QStringLiteral(", CST COFINS: ") + cbCOFINS->currentText().left(15);
}
