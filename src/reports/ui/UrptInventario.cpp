#include "reports/ui/UrptInventario.h"

#include "core/CodedItems.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/ui/CheckListBoxEx.h"
#include "core/ui/ComboBoxEx2.h"
#include "database/UDM1.h"
#include "fiscal/URegimeICMS.h"
#include "registries/Cst.h"
#include "reports/UFormatosRelatorio.h"
#include "shell/UVariaveisGlobais.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

Currency UrptInventario_Valor(const TReportRow &r, const char *campo)
{
    return DinheiroDoBanco(r[QLatin1String(campo)]);
}

// estoqueCalc x valCompra, to the nearest ten-thousandth.
Currency UrptInventario_Subtotal(const TReportRow &r)
{
    return UrptInventario_Valor(r, "estoqueCalc") * UrptInventario_Valor(r, "valCompra");
}

Currency UrptInventario_Somar(const TReportRows &rows, int primeira, int ultima)
{
    Currency total;
    for (int i = primeira; i <= ultima; ++i) {
        total += UrptInventario_Subtotal(TReportRow{&rows, i});
    }
    return total;
}

QStringList UrptInventario_Marcados(const TCheckListBoxEx *lista)
{
    QStringList r;
    const QStringList itens = lista->GetItems();
    for (int i = 0; i < itens.size(); ++i) {
        if (lista->Checked(i)) {
            r << itens.at(i);
        }
    }
    return CodigosDosItens(r);
}

} // namespace

TrptInventario::TrptInventario(QWidget *parent) : TrptGerencial({}, parent)
{
    setWindowTitle(QStringLiteral("Inventário do Estoque"));
    QuickRep.Titulo = QStringLiteral("Inventário do Estoque");
    QuickRep.Paisagem = true;
    QuickRep.Summary = false;
    BtnCancel->setText(QStringLiteral("Sair"));

    dpFim = AddFiltro(QStringLiteral("Data"), new QDateTimeEdit(this));
    dpFim->setObjectName(QStringLiteral("dpFim"));
    dpFim->setDisplayFormat(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    dpFim->setDateTime(QDateTime(QDate::currentDate(), QTime(0, 0)));
    cbStatus = AddFiltro(QStringLiteral("Status"), new QComboBox(this));
    cbStatus->setObjectName(QStringLiteral("cbStatus"));
    cbStatus->addItems({QStringLiteral("[A] Ativo"), QStringLiteral("[I] Inativo"), QStringLiteral("Todos")});
    cbGrupo = AddFiltro(QStringLiteral("Grupo de Produtos"), new TComboBoxEx2(this));
    cbGrupo->setObjectName(QStringLiteral("cbGrupo"));
    btnVendedor = AddBusca(QStringLiteral("Marca"), edtMarca, QStringLiteral("edtMarca"), QStringLiteral("btnVendedor"),
                           QStringLiteral("TODOS"));
    connect(btnVendedor, &QPushButton::clicked, this, [this] { EscolherMarca(edtMarca); });
    cbUtilizarCSTCadastro = new QCheckBox(QStringLiteral("Utilizar CST do Cadastro"), this);
    cbUtilizarCSTCadastro->setObjectName(QStringLiteral("cbUtilizarCSTCadastro"));
    cbUtilizarCSTCadastro->setChecked(true);
    lyFiltros->addRow(QString(), cbUtilizarCSTCadastro);
    // The list is the one TCst::Icms gives for the regime: CSTs under CRT 2 and 3, CSOSNs otherwise.
    lblCST = new QLabel(RegimeICMS::UsaCST(Empresa.CRT) ? QStringLiteral("CST") : QStringLiteral("CSOSN"), this);
    clbCST = new TCheckListBoxEx(this);
    clbCST->setObjectName(QStringLiteral("clbCST"));
    clbCST->SetItems(TCst::Icms());
    lyFiltros->addRow(lblCST, clbCST);
    clbCfopEntrada = AddFiltro(QStringLiteral("CFOP Entrada"), new TCheckListBoxEx(this));
    clbCfopEntrada->setObjectName(QStringLiteral("clbCfopEntrada"));
    clbCfopSaida = AddFiltro(QStringLiteral("CFOP Saída"), new TCheckListBoxEx(this));
    clbCfopSaida->setObjectName(QStringLiteral("clbCfopSaida"));
    for (QWidget *w : {static_cast<QWidget *>(clbCST), static_cast<QWidget *>(clbCfopEntrada),
                       static_cast<QWidget *>(clbCfopSaida)}) {
        w->setFixedHeight(90);
    }

    if (DM1 && DM1->ZConnection->Connected()) {
        const QSqlDatabase db = DM1->ZConnection->Db();
        cbGrupo->SetItems(ListFromQuery(db,
                                        QStringLiteral("SELECT idgrupoProduto, descricao FROM grupo_produtos "
                                                       "ORDER BY idgrupoProduto"),
                                        QStringLiteral("idgrupoProduto"), false, QStringLiteral("Todos"),
                                        QStringLiteral("descricao")));
        clbCfopEntrada->SetItems(ListFromQuery(db,
                                               QStringLiteral("SELECT codCfop, descricao FROM cfops WHERE codCfop "
                                                              "< '4000' AND idNatOp IS NOT NULL ORDER BY codCfop"),
                                               QStringLiteral("codCfop"), false, QString(),
                                               QStringLiteral("descricao")));
        clbCfopSaida->SetItems(ListFromQuery(db,
                                             QStringLiteral("SELECT codCfop, descricao FROM cfops WHERE codCfop "
                                                            "> '4000' AND idNatOp IS NOT NULL ORDER BY codCfop"),
                                             QStringLiteral("codCfop"), false, QString(), QStringLiteral("descricao")));
    } else {
        cbGrupo->SetItems({QStringLiteral("- Todos")});
    }
    cbGrupo->SetItemIndex(0);

    const auto direita = Qt::AlignRight | Qt::AlignVCenter;
    TReportGroup &g = QuickRep.AddGroup(QStringLiteral("grupo"));
    g.Header = [](const TReportRow &r) {
        return QVariant(QStringLiteral("Grupo: ") + r[QStringLiteral("grupo")].toString());
    };
    g.Footer = false;
    g.Resumo.push_back({QStringLiteral("Total por Grupo"),
                        [](const TReportRows &rows, int a, int b) {
                            return QVariant(UrptInventario_Somar(rows, a, b).toFixed(3, QLatin1Char(',')));
                        },
                        TReportFormat::Text});
    QuickRep.AddColumn(QStringLiteral("Código"), 20, QStringLiteral("idProduto"), TReportFormat::Text);
    QuickRep.AddColumn(QStringLiteral("Nome"), 120, QStringLiteral("nome"));
    QuickRep.AddColumn(QStringLiteral("Unid."), 15, QStringLiteral("un"));
    QuickRep.AddColumn(QStringLiteral("Estoq. Atual"), 35, QString(), TReportFormat::Text, direita).Getter =
        [](const TReportRow &r) { return QVariant(TextoMascara(UrptInventario_Valor(r, "estoqueCalc"), 2, 4)); };
    QuickRep.AddColumn(QStringLiteral("Val. Compra"), 35, QString(), TReportFormat::Text, direita).Getter =
        [](const TReportRow &r) { return QVariant(TextoMascara(UrptInventario_Valor(r, "valCompra"), 3, 4)); };
    QuickRep.AddColumn(QStringLiteral("Subtotal"), 40, QString(), TReportFormat::Text, direita).Getter =
        [](const TReportRow &r) { return QVariant(UrptInventario_Subtotal(r).toFixed(3, QLatin1Char(','))); };
    QuickRep.AddResumo(
        QStringLiteral("Total Geral"),
        [](const TReportRows &rows, int a, int b) { return QVariant(UrptInventario_Somar(rows, a, b).toBrazilian(3)); },
        TReportFormat::Text);
}

void TrptInventario::Filtrar()
{
    TFiltroSaldo f;
    f.Instante = dpFim->dateTime();
    f.Cfops = UrptInventario_Marcados(clbCfopEntrada) + UrptInventario_Marcados(clbCfopSaida);
    f.Csts = UrptInventario_Marcados(clbCST);
    f.CstDoCadastro = cbUtilizarCSTCadastro->isChecked();
    f.CstComOrigem = RegimeICMS::UsaCST(Empresa.CRT);
    if (cbGrupo->currentIndex() > 0) {
        f.IdGrupo = cbGrupo->GetCode().toInt();
    }
    if (cbStatus->currentIndex() == 0) {
        f.Status = QStringLiteral("A");
    } else if (cbStatus->currentIndex() == 1) {
        f.Status = QStringLiteral("I");
    }
    if (edtMarca->text() != QStringLiteral("TODOS")) {
        f.IdMarca = CodeFromBracketText(edtMarca->text()).toInt();
    }
    AddSQL(SqlInventario(f));
    QuickRep.Filtro = QStringLiteral("No dia ") + TextoDataHora(dpFim->dateTime()) +
                      QStringLiteral("     Situação do Produtos: ") + cbStatus->currentText();
}
