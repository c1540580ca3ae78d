#include "clinic/ui/uFrmHistorico.h"

#include "clinic/Blo.Consultas.h"
#include "clinic/ui/uFchConsultas.h"
#include "clinic/ui/uFchConsultasDialogo.h"
#include "clinic/ui/uLstConsultas.h"
#include "core/CodedItems.h"
#include "core/UDataSet.h"
#include "core/UGancho.h"
#include "core/UMensagens.h"
#include "core/ui/ButtonEditEx.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/DateEditEx.h"
#include "core/ui/UMDI.h"
#include "core/ui/UlstAuxiliar.h"
#include "registries/Dto.Produtos.h"

#include <QDateTime>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <memory>

namespace {

const QString frmHistorico_Titulo = QStringLiteral("Histórico");

// Keeps a consultation opened for viewing as long as the record screen that shows it.
} // namespace

TfrmHistorico::TfrmHistorico(QWidget *parent) : TBaseForm(parent)
{
    setWindowTitle(frmHistorico_Titulo);
    auto *conteudo = new QWidget(this);
    layout()->addWidget(conteudo);
    auto *v = new QVBoxLayout(conteudo);
    v->setContentsMargins(0, 0, 0, 0);
    auto *filtros = new QGroupBox(QStringLiteral("Filtros"), conteudo);
    auto *h = new QHBoxLayout(filtros);
    auto campo = [&](const QString &rotulo, QWidget *controle) {
        h->addWidget(new QLabel(rotulo, filtros));
        h->addWidget(controle);
    };
    dtpInicio = new TDateEditEx(filtros);
    dtpInicio->setObjectName(QStringLiteral("dtpInicio"));
    dtpInicio->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dtpFim = new TDateEditEx(filtros);
    dtpFim->setObjectName(QStringLiteral("dtpFim"));
    dtpFim->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edtPet = new TButtonEditEx(filtros);
    edtPet->setObjectName(QStringLiteral("edtPet"));
    edtPet->setReadOnly(true);
    edtServico = new TButtonEditEx(filtros);
    edtServico->setObjectName(QStringLiteral("edtServico"));
    edtServico->setReadOnly(true);
    campo(QStringLiteral("Inicio"), dtpInicio);
    campo(QStringLiteral("Fim"), dtpFim);
    campo(QStringLiteral("Pet"), edtPet);
    campo(QStringLiteral("Serviço"), edtServico);
    v->addWidget(filtros);

    fdmHistorico = new QStandardItemModel(0, colContagem, this);
    fdmHistorico->setHorizontalHeaderLabels({"ID", "DataHora", "Status", "Cliente", "Pet", "Serviço", "Funcionario",
                                             "Observações", "IDVendaItem", "TipoProd"});
    cxGrid1 = new TDBGridEx(conteudo);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setModel(fdmHistorico);
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->setColumnHidden(colIDVendaItem, true);
    cxGrid1->setColumnHidden(colTipoProd, true);
    cxGrid1->setColumnWidth(colIdVenda, 80);
    cxGrid1->setColumnWidth(colStatus, 100);
    cxGrid1->setColumnWidth(colObservacoes, 200);
    v->addWidget(cxGrid1, 1);

    auto *barra = new QHBoxLayout;
    barra->addWidget(new QLabel(QStringLiteral("F2 ou Enter: Abre detalhes das consultas ou internações"), conteudo));
    barra->addStretch();
    BtnPrint = new QPushButton(QStringLiteral("Imprimir"), conteudo);
    BtnPrint->setObjectName(QStringLiteral("BtnPrint"));
    BtnSair = new QPushButton(QStringLiteral("Sair"), conteudo);
    BtnSair->setObjectName(QStringLiteral("BtnSair"));
    barra->addWidget(BtnPrint);
    barra->addWidget(BtnSair);
    v->addLayout(barra);

    const QDate hoje = Hoje ? Hoje() : QDate::currentDate();
    dtpInicio->setDate(hoje.addDays(1 - hoje.dayOfWeek()));
    dtpFim->setDate(hoje.addDays(7 - hoje.dayOfWeek()));
    edtPet->setText(QStringLiteral("[0] Selecione um pet"));
    edtServico->setText(QStringLiteral("[0] Todos"));

    connect(BtnPrint, &QPushButton::clicked, this,
            [this] { Guard("BtnPrintClick", [this] { ImprimirGrade(*cxGrid1); }); });
    connect(BtnSair, &QPushButton::clicked, this, [this] { Guard("BtnSairClick", [this] { Fechar(); }); });
    connect(edtPet, &TButtonEditEx::ButtonClick, this, &TfrmHistorico::edtPetPropertiesButtonClick);
    connect(edtServico, &TButtonEditEx::ButtonClick, this, &TfrmHistorico::edtServicoPropertiesButtonClick);
    connect(dtpInicio, &QDateTimeEdit::dateChanged, this, [this] { CarregarHistorico(); });
    connect(dtpFim, &QDateTimeEdit::dateChanged, this, [this] { CarregarHistorico(); });
    CarregarHistorico();
}

void TfrmHistorico::CarregarHistorico()
{
    const qint64 pet = CodeFromBracketText(edtPet->text()).toLongLong();
    // No pet chosen (or "Sem" chosen): no rows, rather than another pet's under this choice.
    if (pet < 1) {
        fdmHistorico->removeRows(0, fdmHistorico->rowCount());
        return;
    }
    // A failure keeps the rows on show; it never leaves the slot.
    try {
        const qint64 servico = CodeFromBracketText(edtServico->text()).toLongLong();
        QStringList sql{
            "SELECT i.dataHora, v.idVenda, i.idVendaItem,",
            "  CASE i.status WHEN 0 THEN 'Sem' WHEN 1 THEN 'Agendado' WHEN 2 THEN 'Concluído'",
            "    WHEN 3 THEN 'Cancelado' ELSE '' END AS statusServico,",
            "  CONCAT('[', v.idCliente, '] ', pc.razaoSocial) AS cliente,",
            "  CONCAT('[', i.idPet, '] ', pe.nome) AS pet,", "  CONCAT('[', i.idProduto, '] ', p.nome) AS servico,",
            "  CONCAT('[', i.idVendedor, '] ', pv.razaoSocial) AS funcionario,", "  p.tipoProd, i.obs",
            "FROM itens_vendas i", "LEFT JOIN vendas v ON v.idVenda = i.idVenda",
            "LEFT JOIN produtos p ON p.idProduto = i.idProduto", "LEFT JOIN pessoas pv ON pv.idPessoa = i.idVendedor",
            "LEFT JOIN pessoas pc ON pc.idPessoa = v.idCliente", "LEFT JOIN pets pe ON pe.idPet = i.idPet",
            // Whole days: the last one up to its last instant.
            "WHERE i.dataHora >= :dtInicio AND i.dataHora < :dtDepoisDoFim", "  AND i.idPet = :idPet"};
        if (servico > 0) {
            sql << QStringLiteral("  AND i.idProduto = :idProduto");
        }
        sql << QStringLiteral("ORDER BY i.dataHora");
        TDataSet q(fConector);
        q.SetSQL(sql.join(QLatin1Char('\n')));
        q.SetParam(QStringLiteral("dtInicio"), QDateTime(dtpInicio->date(), QTime(0, 0)));
        q.SetParam(QStringLiteral("dtDepoisDoFim"), QDateTime(dtpFim->date().addDays(1), QTime(0, 0)));
        q.SetParam(QStringLiteral("idPet"), pet);
        if (servico > 0) {
            q.SetParam(QStringLiteral("idProduto"), servico);
        }
        q.Open();
        cxGrid1->setUpdatesEnabled(false);
        fdmHistorico->removeRows(0, fdmHistorico->rowCount());
        for (q.First(); !q.Eof(); q.Next()) {
            auto texto = [&q](const char *campo) {
                return new QStandardItem(q.FieldByName(QLatin1String(campo))->AsString());
            };
            auto valor = [&q](const char *campo) {
                auto *it = new QStandardItem;
                it->setData(q.FieldByName(QLatin1String(campo))->Value(), Qt::DisplayRole);
                return it;
            };
            // The date and time as the shop reads them ("16/12/2026 10:00"), kept as a date for sorting.
            auto dataHora = [&q] {
                const QDateTime dh = q.FieldByName(QStringLiteral("dataHora"))->AsDateTime();
                auto *it =
                    new QStandardItem(dh.isValid() ? dh.toString(QStringLiteral("dd/MM/yyyy HH:mm")) : QString());
                it->setData(dh, Qt::UserRole);
                return it;
            };
            fdmHistorico->appendRow({valor("idVenda"), dataHora(), texto("statusServico"), texto("cliente"),
                                     texto("pet"), texto("servico"), texto("funcionario"), texto("obs"),
                                     valor("idVendaItem"), valor("tipoProd")});
        }
        cxGrid1->setUpdatesEnabled(true);
    } catch (...) {
        cxGrid1->setUpdatesEnabled(true);
        ShowMessageBox(BLO::ExceptionText(std::current_exception()), frmHistorico_Titulo, MsgFlags::Error);
    }
}

qint64 TfrmHistorico::ItemAtual(int aColuna) const
{
    const QModelIndex atual = cxGrid1->currentIndex();
    if (!atual.isValid()) {
        return -1;
    }
    return fdmHistorico->index(atual.row(), aColuna).data().toLongLong();
}

void TfrmHistorico::AbrirRegistro()
{
    switch (ItemAtual(colTipoProd)) {
    case qint64(TTipoProd::Consulta):
        AbrirConsulta();
        break;
    case qint64(TTipoProd::Internacao):
        AbrirInternacao();
        break;
    default:
        break;
    }
}

void TfrmHistorico::AbrirConsulta()
{
    Guard("AbrirConsulta", [this] {
        BloConsultas::TConsultasBlo blo(fConector);
        blo.SetObjectsOwnInList(false);
        TReturnObjLst<DtoConsultas::TConsultasDto> r =
            blo.SelectBy(QStringLiteral("itens_vendas.idVendaItem"), QVariant(ItemAtual(colIDVendaItem)));
        if (r.HasError) {
            ShowMessageBox(r.Mensage, frmHistorico_Titulo, MsgFlags::Error);
            return;
        }
        if (!r.Value || r.Value->IsEmpty()) {
            return;
        }
        std::unique_ptr<DtoConsultas::TConsultasDto> dto(r.Value->Extract(r.Value->First()));
        // The record screen is one instance: what is being typed in an open one is dropped only
        // when the operator says so.
        if (auto *aberta = qobject_cast<TfchConsultas *>(MDI.FindForm(QStringLiteral("TfchConsultas")));
            aberta && aberta->Alterada()) {
            TrazerParaFrente(aberta);
            if (ShowMessageBox(QStringLiteral("A ficha de consulta aberta tem alterações não salvas.\r"
                                              "Deseja descartá-las e abrir esta consulta?"),
                               frmHistorico_Titulo, MsgFlags::Question) != MsgResult::Yes) {
                return;
            }
        }
        MDI.CriaForm<TfchConsultas>();
        auto *ficha = MDI.FormCriado<TfchConsultas>();
        if (!ficha) {
            return; // the manager said why
        }
        TrazerParaFrente(ficha);
        // The record shows a copy of its own.
        ficha->Execute(nullptr, dto.get());
    });
}

void TfrmHistorico::AbrirInternacao()
{
    Guard("AbrirInternacao", [this] {
        if (!AbrirInternacaoPorItem) {
            AvisarGanchoAusente(QStringLiteral("A ficha de internação"), frmHistorico_Titulo);
            return;
        }
        AbrirInternacaoPorItem(ItemAtual(colIDVendaItem));
    });
}

bool TfrmHistorico::Pesquisar(const QString &aTitulo, const QStringList &aSql, const QStringList &aOcultar,
                              TButtonEditEx *aEdit)
{
    return ConsultasDialogo_Pesquisar(this, *fConector, ExecutarBusca, aTitulo, aSql, aOcultar, [aEdit](TDataSet &q) {
        aEdit->setText(QStringLiteral("[%1] %2")
                           .arg(q.FieldByName(QStringLiteral("ID"))->Value().toLongLong())
                           .arg(q.FieldByName(QStringLiteral("Nome"))->AsString()));
    });
}

void TfrmHistorico::edtPetPropertiesButtonClick()
{
    Guard("edtPetPropertiesButtonClick", [this] {
        if (Pesquisar(QStringLiteral("Lista auxiliar de Pets"), SqlBuscaPets(), {}, edtPet)) {
            CarregarHistorico();
        }
    });
}

void TfrmHistorico::edtServicoPropertiesButtonClick()
{
    Guard("edtServicoPropertiesButtonClick", [this] {
        const QStringList sql{
            "SELECT * FROM (",
            "  SELECT p.idProduto AS ID, p.nome AS Nome, p.un AS `Unid.`, p.valVenda AS `Preço`,",
            "    p.referencia AS `Referência`, g.descricao AS Grupo, p.tipoProd",
            "  FROM produtos p",
            "  LEFT JOIN grupo_produtos g ON g.idGrupoProduto = p.idGrupoProduto",
            "  WHERE p.status = 'A' AND g.tipo = 'S' AND p.tipoProd <> 0",
            "    AND (p.idProduto LIKE '%%' OR p.Nome LIKE '%%' OR p.un LIKE '%%' OR p.valVenda LIKE '%%'",
            "    OR p.referencia LIKE '%%' OR g.descricao LIKE '%%')",
            "  UNION ALL SELECT 0, 'Todos', NULL, 0, NULL, NULL, 0",
            ") t ORDER BY ID"};
        if (Pesquisar(QStringLiteral("Lista de Serviços"), sql, {QStringLiteral("tipoProd")}, edtServico)) {
            CarregarHistorico();
        }
    });
}

bool TfrmHistorico::FormKeyDown(QKeyEvent *event, QWidget *focused)
{
    const bool abre = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_F2;
    if (abre && focused == cxGrid1) {
        AbrirRegistro();
        return true;
    }
    return false;
}
