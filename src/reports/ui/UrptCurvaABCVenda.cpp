#include "reports/ui/UrptCurvaABCVenda.h"

#include "core/CodedItems.h"
#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/UReportPreview.h"
#include "database/UDM1.h"
#include "reports/UFormatosRelatorio.h"
#include "reports/URelatoriosVendas.h"

#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

namespace {

// Column places (millimetres) of the landscape page.
const double UrptCurvaABCVenda_X[] = {0, 20, 120, 132, 157, 182, 207, 232, 252, 277};
const char *const UrptCurvaABCVenda_Titulos[] = {"Produto", "",      "UN", "Qtde",       "Valor",
                                                 "Custo",   "Lucro", "%",  "% Acumulado"};

void UrptCurvaABCVenda_Celula(QPainter &p, const QRectF &r, int coluna, const QString &texto)
{
    const double x0 = r.left() + UrptCurvaABCVenda_X[coluna];
    const double x1 = r.left() + UrptCurvaABCVenda_X[coluna + 1];
    const auto alinhar = coluna >= 3 ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter;
    p.drawText(QRectF(x0, r.top(), x1 - x0 - 1, r.height()), int(alinhar), texto);
}

QString UrptCurvaABCVenda_V(Currency v)
{
    return v.toBrazilian(2, true);
}

} // namespace

TrptCurvaABCVenda::TrptCurvaABCVenda(QWidget *parent) : TrptGerencial(QStringList{}, parent)
{
    setWindowTitle(QStringLiteral("Curva ABC da Venda"));
    QuickRep.Titulo = QStringLiteral("Curva ABC da Venda");
    QuickRep.Paisagem = true;
    QuickRep.Summary = false;
    QuickRep.Zebrado = false;

    AddPeriodo(QStringLiteral("Período de"), dpInicio, dpFim, QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    btnVendedor = AddBusca(QStringLiteral("Vendedor:"), edtPessoas, QStringLiteral("edtPessoas"),
                           QStringLiteral("btnVendedor"), QStringLiteral("TODOS"));
    connect(btnVendedor, &QPushButton::clicked, this, &TrptCurvaABCVenda::btnVendedorClick);
    cbGrupoProduto = AddFiltro(QStringLiteral("Grupo de Produtos"), new TComboBoxEx2(this));
    cbGrupoProduto->setObjectName(QStringLiteral("cbGrupoProduto"));
    QStringList grupos{QStringLiteral("- Todos")};
    if (DM1 && DM1->ZConnection->Connected()) {
        grupos = ListFromQuery(
            DM1->ZConnection->Db(),
            QStringLiteral("SELECT idgrupoProduto, descricao FROM grupo_produtos ORDER BY descricao"),
            QStringLiteral("idgrupoProduto"), false, QStringLiteral("Todos"), QStringLiteral("descricao"));
    }
    cbGrupoProduto->SetItems(grupos);
    cbGrupoProduto->SetItemIndex(0);

    QuickRep.SetRows(std::make_unique<TFuncRows>([this] { return int(fdmMestre.size()); },
                                                 [this](int row, const QString &campo) -> QVariant {
                                                     const TLinhaCurvaABC &l = fdmMestre.at(row);
                                                     if (campo == QLatin1String("ID")) {
                                                         return l.ID;
                                                     }
                                                     if (campo == QLatin1String("Nome")) {
                                                         return l.Nome;
                                                     }
                                                     if (campo == QLatin1String("tipo")) {
                                                         return l.tipo;
                                                     }
                                                     return QVariant();
                                                 }));
    QuickRep.AddBandaLivre(
        6,
        [](QPainter &p, const QRectF &r, const TReportDesenhoInfo &info) {
            p.setFont(info.Fonte(8, true));
            for (int c = 0; c < 9; ++c) {
                UrptCurvaABCVenda_Celula(p, r, c, QString::fromUtf8(UrptCurvaABCVenda_Titulos[c]));
            }
            p.setPen(QPen(Qt::black, 0));
            p.drawLine(QPointF(r.left(), r.bottom() - 0.2), QPointF(r.right(), r.bottom() - 0.2));
        },
        TReportBandaLugar::Cabecalho);
    QuickRep.AddBandaLivre(
        5,
        [this](QPainter &p, const QRectF &r, const TReportDesenhoInfo &info) {
            const TLinhaCurvaABC &l = fdmMestre.at(info.Row.index);
            p.fillRect(r, CorDaClasse(l.tipo));
            p.setFont(info.Fonte(8));
            UrptCurvaABCVenda_Celula(p, r, 0, QString::number(l.ID));
            UrptCurvaABCVenda_Celula(p, r, 1, l.Nome);
            UrptCurvaABCVenda_Celula(p, r, 2, l.UN);
            const Currency v[] = {l.Qtde, l.Total, l.Custo, l.Lucro, l.pSimples, l.pAcumulado};
            for (int c = 0; c < 6; ++c) {
                UrptCurvaABCVenda_Celula(p, r, 3 + c, UrptCurvaABCVenda_V(v[c]));
            }
        },
        TReportBandaLugar::PorLinha);
    QuickRep.AddBandaLivre(
        7,
        [this](QPainter &p, const QRectF &r, const TReportDesenhoInfo &info) {
            Currency s[4];
            for (const TLinhaCurvaABC &l : fdmMestre) {
                s[0] += l.Qtde;
                s[1] += l.Total;
                s[2] += l.Custo;
                s[3] += l.Lucro;
            }
            p.setPen(QPen(Qt::black, 0));
            p.drawLine(QPointF(r.left(), r.top() + 0.5), QPointF(r.right(), r.top() + 0.5));
            p.setFont(info.Fonte(8, true));
            const QRectF linha(r.left(), r.top() + 1, r.width(), r.height() - 1);
            UrptCurvaABCVenda_Celula(p, linha, 0, QStringLiteral("Qtde Itens"));
            UrptCurvaABCVenda_Celula(p, linha, 1, QString::number(fdmMestre.size()));
            for (int c = 0; c < 4; ++c) {
                UrptCurvaABCVenda_Celula(p, linha, 3 + c, UrptCurvaABCVenda_V(s[c]));
            }
        },
        TReportBandaLugar::Fim);
}

QColor TrptCurvaABCVenda::CorDaClasse(int tipo)
{
    switch (tipo) {
    case 0:
        return QColor(0x80, 0xFF, 0x80);
    case 1:
        return QColor(0xFF, 0xFF, 0x80);
    case 2:
        return QColor(0xFF, 0x80, 0x80);
    default:
        return QColor(Qt::white);
    }
}

void TrptCurvaABCVenda::btnVendedorClick()
{
    Buscar("btnVendedorClick", QStringLiteral("Lista auxiliar de Vendedores"), SqlBuscaVendedores(),
           [this](TDataSet &q) { MostrarCodigo(edtPessoas, q, QStringLiteral("ID"), QStringLiteral("RazaoSocial")); });
}

void TrptCurvaABCVenda::BtnPrintClick()
{
    try {
        if (!zqMestre->Connection()) {
            throw Exception(QStringLiteral("A conexão com o banco de dados não foi criada."));
        }
        TFiltroCurvaABC f;
        QString filtro;
        if (const auto v = CodigoDaCaixa(edtPessoas)) {
            f.IdVendedor = qint32(*v);
            filtro += QStringLiteral("Vendedor: ") + edtPessoas->text() + QLatin1Char(' ');
        }
        if (cbGrupoProduto->currentIndex() > 0) {
            f.IdGrupo = cbGrupoProduto->GetCode().toInt();
            filtro += cbGrupoProduto->currentText() + QLatin1Char(' ');
        }
        f.Inicio = dpInicio->dateTime();
        f.Fim = dpFim->dateTime();
        filtro += QStringLiteral("Periodo de:") + TextoDataHora(f.Inicio) + QStringLiteral(" a ") +
                  TextoDataHora(f.Fim) + QLatin1Char(':');

        const TSqlRelatorio sql = SqlCurvaABCVenda(f);
        TDataSet q(zqMestre->Connection());
        q.ReadOnly = true;
        q.SetSQL(sql.SQL);
        for (auto it = sql.Parametros.cbegin(); it != sql.Parametros.cend(); ++it) {
            q.SetParam(it.key(), it.value());
        }
        q.Open();
        fdmMestre.clear();
        for (q.First(); !q.Eof(); q.Next()) {
            TLinhaCurvaABC l;
            l.ID = q.FieldByName(QStringLiteral("ID"))->AsInt64();
            l.Grupo = q.FieldByName(QStringLiteral("Grupo"))->AsString().left(25);
            l.Nome = q.FieldByName(QStringLiteral("Nome"))->AsString().left(50);
            l.UN = q.FieldByName(QStringLiteral("UN"))->AsString().left(3);
            l.Qtde = DinheiroDoBanco(q.FieldByName(QStringLiteral("qtde"))->Value());
            l.Total = DinheiroDoBanco(q.FieldByName(QStringLiteral("total"))->Value());
            l.Custo = DinheiroDoBanco(q.FieldByName(QStringLiteral("custo"))->Value());
            l.Lucro = DinheiroDoBanco(q.FieldByName(QStringLiteral("lucro"))->Value());
            fdmMestre << l;
        }
        q.Close();
        ClassificarCurvaABC(fdmMestre);
        QuickRep.Filtro = filtro;
        QuickRepBeforePrint();
        PrintReport(QuickRep, this, windowTitle(), true);
    } catch (const std::exception &e) {
        throw Exception(QStringLiteral("Erro ao Imprimir Relatório ") + windowTitle() + QStringLiteral(".\r") +
                        QString::fromUtf8(e.what()));
    }
}
