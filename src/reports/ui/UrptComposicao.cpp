#include "reports/ui/UrptComposicao.h"

#include "core/CodedItems.h"
#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/UReportPreview.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"
#include "reports/UFormatosRelatorio.h"
#include "reports/URelatoriosProdutos.h"
#include "shell/ui/UBaseForm.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

const TColunasLinha UrptComposicao_Produto{{0, 120, 150, 180}, {false, true, true}};
const TColunasLinha UrptComposicao_Componente{{8, 100, 125, 155, 185}, {false, true, true, true}};

QString UrptComposicao_M(Currency v)
{
    return TextoMascara(v, 3, 4);
}

} // namespace

TrptComposicao::TrptComposicao(QWidget *parent) : TrptGerencial({}, parent)
{
    setWindowTitle(QStringLiteral("Composição"));
    QuickRep.Titulo = QStringLiteral("Composição");
    QuickRep.Summary = false;
    cbGrupo = AddFiltro(QStringLiteral("Grupo de Produtos"), new TComboBoxEx2(this));
    cbGrupo->setObjectName(QStringLiteral("cbGrupo"));
    QStringList grupos{QStringLiteral("- Todos")};
    if (DM1 && DM1->ZConnection->Connected()) {
        grupos = ListFromQuery(
            DM1->ZConnection->Db(),
            QStringLiteral("SELECT idgrupoProduto, descricao FROM grupo_produtos ORDER BY idgrupoProduto"),
            QStringLiteral("idgrupoProduto"), false, QStringLiteral("Todos"), QStringLiteral("descricao"));
    }
    cbGrupo->SetItems(grupos);
    cbGrupo->SetItemIndex(0);
    BitBtn2 = AddBusca(QStringLiteral("Produto"), edtProduto, QStringLiteral("edtProduto"), QStringLiteral("BitBtn2"),
                       QStringLiteral("TODOS"));
    connect(BitBtn2, &QPushButton::clicked, this, &TrptComposicao::BitBtn2Click);
    connect(cbGrupo, &QComboBox::currentIndexChanged, this, [this] { edtProduto->setText(QStringLiteral("TODOS")); });
    InstalarLinhas(QuickRep, m_linhas);
}

void TrptComposicao::BitBtn2Click()
{
    GuardHandler(this, "BitBtn2Click", [this] {
        if (!DM1) {
            throw Exception(QStringLiteral("Não há conexão com o banco de dados."));
        }
        QStringList sql{
            QStringLiteral("SELECT p.idProduto AS ID, p.nome AS Produto, p.referencia AS `Referência`"),
            QStringLiteral("  FROM produtos p"),
            QStringLiteral(" WHERE p.status = 'A' AND COALESCE(p.tpManufatura, '') <> 'T'"),
            QStringLiteral("   AND (p.idProduto LIKE '%%' OR p.nome LIKE '%%' OR p.referencia LIKE '%%')"),
        };
        const bool grupo = cbGrupo->currentIndex() > 0;
        if (grupo) {
            sql << QStringLiteral("   AND p.idgrupoProduto = :idGrupo");
        }
        TlstAuxiliar busca(this, *DM1->ZConnection);
        busca.setWindowTitle(QStringLiteral("Lista auxiliar de Produtos"));
        busca.zrqAuxiliar->SetSQL(sql);
        if (grupo) {
            busca.zrqAuxiliar->SetParam(QStringLiteral("idGrupo"), BracketCode(cbGrupo->currentText()).toInt());
        }
        busca.Open();
        if (ExecutarBuscaGerencial(busca) != QDialog::Accepted || !busca.zrqAuxiliar->Active() ||
            busca.zrqAuxiliar->IsEmpty()) {
            return;
        }
        MostrarCodigo(edtProduto, *busca.zrqAuxiliar, QStringLiteral("ID"), QStringLiteral("Produto"));
        edtProduto->setText(edtProduto->text().toUpper());
    });
}

void TrptComposicao::BtnPrintClick()
{
    try {
        if (!zqMestre->Connection()) {
            throw Exception(QStringLiteral("Não há conexão com o banco de dados."));
        }
        m_linhas.clear();
        {
            const TCursorEspera espera;
            std::optional<qint32> grupo;
            std::optional<qint64> produto;
            if (cbGrupo->currentIndex() > 0) {
                grupo = BracketCode(cbGrupo->currentText()).toInt();
            }
            if (edtProduto->text() != QLatin1String("TODOS")) {
                produto = BracketCode(edtProduto->text()).toLongLong();
            }
            TDataSet mestre(zqMestre->Connection());
            AbrirSqlRelatorio(mestre, SqlComposicao(grupo, produto));
            for (mestre.First(); !mestre.Eof(); mestre.Next()) {
                TLinhaRelatorio linha{
                    &UrptComposicao_Produto,
                    {mestre.FieldByName(QStringLiteral("Produto"))->AsString(),
                     UrptComposicao_M(DinheiroDoBanco(mestre.FieldByName(QStringLiteral("valAquisicao"))->Value())),
                     UrptComposicao_M(DinheiroDoBanco(mestre.FieldByName(QStringLiteral("valVenda"))->Value()))}};
                linha.Negrito = true;
                m_linhas << linha;
                TLinhaRelatorio cab{&UrptComposicao_Componente,
                                    {QStringLiteral("Componente"), QStringLiteral("Quantidade"),
                                     QStringLiteral("Val. Aquisição"), QStringLiteral("Sub. Total")}};
                cab.Negrito = true;
                m_linhas << cab;
                TDataSet itens(zqMestre->Connection());
                AbrirSqlRelatorio(itens, SqlComponentes(mestre.FieldByName(QStringLiteral("idProduto"))->AsInt64()));
                int n = 0;
                Currency qtde;
                Currency total;
                bool cinza = gZebrado;
                for (itens.First(); !itens.Eof(); itens.Next()) {
                    const Currency q = DinheiroDoBanco(itens.FieldByName(QStringLiteral("qtde"))->Value());
                    const Currency s = DinheiroDoBanco(itens.FieldByName(QStringLiteral("subTotal"))->Value());
                    ++n;
                    qtde += q;
                    total += s;
                    m_linhas << TLinhaRelatorio{
                        &UrptComposicao_Componente,
                        {itens.FieldByName(QStringLiteral("Produto"))->AsString(), UrptComposicao_M(q),
                         UrptComposicao_M(DinheiroDoBanco(itens.FieldByName(QStringLiteral("valAquisicao"))->Value())),
                         UrptComposicao_M(s)},
                        cinza};
                    cinza = !cinza;
                }
                gZebrado = cinza;
                TLinhaRelatorio rodape{&UrptComposicao_Componente,
                                       {QStringLiteral("Qtde ") + QString::number(n), UrptComposicao_M(qtde), QString(),
                                        UrptComposicao_M(total)}};
                rodape.Regua = true;
                m_linhas << rodape;
            }
            QuickRep.Filtro = QStringLiteral("Grupo de Produtos: ") + cbGrupo->currentText() +
                              QStringLiteral(" - Produto: ") + edtProduto->text();
        }
        QuickRepBeforePrint();
        PrintReport(QuickRep, this, windowTitle(), true);
    } catch (const Exception &e) {
        if (e.message().startsWith(QLatin1String("Erro ao Imprimir Relatório "))) {
            throw;
        }
        throw Exception(QStringLiteral("Erro ao Imprimir Relatório ") + windowTitle() + QStringLiteral(".\r") +
                        e.message());
    }
}
