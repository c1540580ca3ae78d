#include "clinic/ui/uLstConsultas.h"

#include "clinic/Blo.Consultas.h"
#include "clinic/ui/uFchConsultas.h"
#include "core/CodedItems.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/UUnidadeTrabalho.h"
#include "core/ui/ButtonEditEx.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/DateEditEx.h"
#include "core/ui/UMDI.h"
#include "core/ui/UlstAuxiliar.h"
#include "shell/UUserControl.h"

#include <QDialog>
#include <QPushButton>

using BloConsultas::TConsultasBlo;

QStringList SqlBuscaPets()
{
    return {"SELECT * FROM (",
            "  SELECT p.idPet AS ID, p.nome AS Nome, MIN(pe.razaoSocial) AS Dono, p.especie AS Especie,",
            "    p.raca AS `Raça`, p.sexo AS Sexo, p.pelagem AS Pelagem, p.dtNascimento AS `Dt. Nascimento`,",
            "    p.chip AS Chip, p.dtObito AS `Dt. Óbito`",
            "  FROM pets p",
            "  JOIN pets_proprietarios pp ON pp.idPet = p.idPet",
            "  JOIN pessoas pe ON pe.idPessoa = pp.idPessoa",
            "  WHERE (p.idPet LIKE '%%' OR p.nome LIKE '%%' OR p.especie LIKE '%%' OR p.raca LIKE '%%'",
            "    OR p.sexo LIKE '%%' OR p.pelagem LIKE '%%' OR p.chip LIKE '%%'",
            "    OR DATE_FORMAT(p.dtNascimento, '%d/%m/%Y') LIKE '%%'",
            "    OR DATE_FORMAT(p.dtObito, '%d/%m/%Y') LIKE '%%')",
            "  GROUP BY p.idPet",
            "  UNION ALL SELECT 0, 'Sem', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL",
            ") t ORDER BY ID"};
}

void RegistrarDireitosLstConsultas()
{
    const QString grupo = QStringLiteral("Consultas");
    const char *const direitos[][2] = {
        {"BtnAdd", "Adicionar"}, {"BtnEdit", "Editar"}, {"BtnDelete", "Apagar"}, {"BtnPrint", "Imprimir"}};
    for (const auto &d : direitos) {
        TUserControl::RegistrarDireitoExtra(
            {QStringLiteral("lstConsultas"), QString::fromLatin1(d[0]), QString::fromUtf8(d[1]), grupo});
    }
}

TlstConsultas::TlstConsultas(QWidget *parent) : TbaseLista(parent)
{
    setWindowTitle(QStringLiteral("Lista de consultas"));
    fLista = std::make_unique<TObjLst<TConsulta>>(true, true);
    QWidget *area = lgFiltros;
    edtDtInicio = new TDateEditEx(area);
    edtDtInicio->setObjectName(QStringLiteral("edtDtInicio"));
    edtDtInicio->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edtDtFim = new TDateEditEx(area);
    edtDtFim->setObjectName(QStringLiteral("edtDtFim"));
    edtDtFim->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    cbStatus = new TComboBoxEx2(area);
    cbStatus->setObjectName(QStringLiteral("cbStatus"));
    cbStatus->SetItems({QStringLiteral("Todos"), QStringLiteral("Pendente"), QStringLiteral("Concluída"),
                        QStringLiteral("Cancelada")});
    edtPet = new TButtonEditEx(area);
    edtPet->setObjectName(QStringLiteral("edtPet"));
    edtPet->setReadOnly(true);
    edtPet->setFixedWidth(300);
    AddCampo(QStringLiteral("Período de:"), edtDtInicio);
    AddCampo(QStringLiteral("a"), edtDtFim);
    AddCampo(QStringLiteral("Status"), cbStatus);
    AddCampo(QStringLiteral("Pet"), edtPet);

    // The starting values are set before the change events are armed: creating loads once.
    const QDate hoje = Hoje ? Hoje() : QDate::currentDate();
    edtDtInicio->setDate(hoje.addDays(-1));
    edtDtFim->setDate(hoje.addDays(7));
    cbStatus->SetItemIndex(int(DtoConsultas::TStatus::Pendente));
    edtPet->setText(QStringLiteral("[0] Sem"));

    // "Buscar" has nothing to do here: the filters reload by themselves.
    BtnLocalizar->setVisible(false);
    connect(BtnAdd, &QPushButton::clicked, this, &TlstConsultas::BtnAddClick);
    connect(BtnEdit, &QPushButton::clicked, this, &TlstConsultas::BtnEditClick);
    connect(BtnDelete, &QPushButton::clicked, this, &TlstConsultas::BtnDeleteClick);
    connect(BtnPrint, &QPushButton::clicked, this, &TbaseLista::BtnPrintClick);
    connect(edtPet, &TButtonEditEx::ButtonClick, this, &TlstConsultas::edtPetPropertiesButtonClick);
    const auto recarregar = [this] { Guard("FiltroChange", [this] { CarregarConsultas(); }); };
    connect(edtDtInicio, &QDateTimeEdit::dateChanged, this, recarregar);
    connect(edtDtFim, &QDateTimeEdit::dateChanged, this, recarregar);
    connect(cbStatus, qOverload<int>(&QComboBox::currentIndexChanged), this, recarregar);
    ApplyLayout(cxGrid1, fLista->FDMenTable());
    fDataSet = fLista->FDMenTable();
    Guard("FormCreate", [this] { CarregarConsultas(); });
}

TlstConsultas::~TlstConsultas()
{
    // A record still open on this list keeps its own copy and goes on without the list.
    auto *ficha = qobject_cast<TfchConsultas *>(MDI.FindForm(QStringLiteral("TfchConsultas")));
    if (ficha && ficha->Lista() == fLista.get()) {
        ficha->SoltarLista();
    }
}

void TlstConsultas::CarregarConsultas()
{
    BloConsultas::TFiltros filtros;
    filtros.DtInicio = edtDtInicio->date();
    filtros.DtFim = edtDtFim->date();
    filtros.Status = DtoConsultas::TStatus(qMax(0, cbStatus->currentIndex()));
    filtros.IdPet = CodeFromBracketText(edtPet->text()).toInt();
    TConsultasBlo blo(fConector);
    blo.SetCreateDataSet(false); // the screen's own list is the one mirrored
    blo.SetObjectsOwnInList(false);
    const TReturnObjLst<TConsulta> r = blo.Select(filtros);
    if (r.HasError || !r.Value) {
        ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Error);
        return;
    }
    fLista->Clear();
    for (TConsulta *c : *r.Value) {
        fLista->Add(c);
    }
}

void TlstConsultas::AbrirConsulta(const TConsulta &aDto)
{
    MDI.CriaForm<TfchConsultas>();
    auto *ficha = MDI.FormCriado<TfchConsultas>();
    if (!ficha) {
        return; // the manager said why
    }
    TrazerParaFrente(ficha);
    // One connection per record screen, whatever opened it before.
    disconnect(ficha, &TfchConsultas::ConsultaGravada, this, nullptr);
    connect(ficha, &TfchConsultas::ConsultaGravada, this,
            [this](qint64 chave) { Guard("ConsultaGravada", [this, chave] { ConsultaGravada(chave); }); });
    ficha->Execute(fLista.get(), &aDto);
}

void TlstConsultas::ConsultaGravada(qint64 aIdVendaItem)
{
    CarregarConsultas();
    for (qsizetype i = 0; i < fLista->Count(); ++i) {
        if (fLista->Items(i)->IdVendaItem.Value() == aIdVendaItem) {
            cxGrid1->setCurrentIndex(fLista->FDMenTable()->index(int(i), 0));
            return;
        }
    }
}

void TlstConsultas::BtnAddClick()
{
    Guard("BtnAddClick", [this] {
        if (!PodeAgir(BtnAdd)) {
            return;
        }
        // The record screen is one instance: one open on an unsaved new consultation of this list
        // is only brought to the front.
        auto *aberta = qobject_cast<TfchConsultas *>(MDI.FindForm(QStringLiteral("TfchConsultas")));
        if (aberta && aberta->Lista() == fLista.get() && aberta->Dto() && aberta->Dto()->IdVendaItem.Value() == 0) {
            TrazerParaFrente(aberta);
            return;
        }
        const TConsulta nova;
        AbrirConsulta(nova);
    });
}

void TlstConsultas::BtnEditClick()
{
    Guard("BtnEditClick", [this] {
        if (!PodeAgir(BtnEdit) || fLista->IsEmpty()) {
            return;
        }
        if (TConsulta *atual = fLista->GetObject()) {
            AbrirConsulta(*atual);
        }
    });
}

void TlstConsultas::BtnDeleteClick()
{
    Guard("BtnDeleteClick", [this] {
        if (!PodeAgir(BtnDelete) || fLista->IsEmpty()) {
            return;
        }
        TConsulta *atual = fLista->GetObject();
        if (!atual) {
            return;
        }
        // A record open on this consultation would save it again after its deletion.
        auto *aberta = qobject_cast<TfchConsultas *>(MDI.FindForm(QStringLiteral("TfchConsultas")));
        if (aberta && aberta->Dto() && aberta->Dto()->IdVendaItem.Value() == atual->IdVendaItem.Value()) {
            ShowMessageBox(QStringLiteral("Feche a ficha desta consulta antes de apagá-la."), windowTitle(),
                           MsgFlags::Error);
            return;
        }
        if (ShowMessageBox(QStringLiteral("Deseja apagar o registro atual?"), windowTitle(), MsgFlags::Question) !=
            MsgResult::Yes) {
            return;
        }
        TUnidadeTrabalho unidade(*fConector);
        // A charged item of a finished sale stays: only a consultation of an open sale goes. The
        // sale is read under a lock so that it cannot be closed while the item is removed.
        {
            TDataSet q(fConector);
            q.SetSQL(QStringLiteral("SELECT status FROM vendas WHERE idVenda = :idVenda FOR UPDATE"));
            q.SetParam(QStringLiteral("idVenda"), atual->IdVenda.Value());
            q.Open();
            if (q.IsEmpty() || q.FieldByName(QStringLiteral("status"))->AsString() != QLatin1String("A")) {
                unidade.Desfazer();
                ShowMessageBox(QStringLiteral("Só é possível apagar a consulta de uma venda em aberto."), windowTitle(),
                               MsgFlags::Error);
                return;
            }
        }
        const std::unique_ptr<TDto> alvo = atual->Clone();
        TConsultasBlo blo(fConector);
        blo.SetDto(static_cast<TConsulta *>(alvo.get()));
        const TReturnBoolean r = blo.Delete();
        if (r.HasError) {
            ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Error);
            unidade.Desfazer();
            return;
        }
        unidade.Confirmar();
        fLista->Remove(atual);
    });
}

void TlstConsultas::edtPetPropertiesButtonClick()
{
    Guard("edtPetPropertiesButtonClick", [this] {
        TlstAuxiliar busca(this, *fConector, true);
        busca.setWindowTitle(QStringLiteral("Lista auxiliar de Pets"));
        busca.zrqAuxiliar->SetSQL(SqlBuscaPets());
        const int r = ExecutarBusca ? ExecutarBusca(busca) : busca.exec();
        TDataSet *q = busca.zrqAuxiliar;
        if (r != QDialog::Accepted || !q->Active() || q->IsEmpty()) {
            return;
        }
        edtPet->setText(QStringLiteral("[%1] %2")
                            .arg(q->FieldByName(QStringLiteral("ID"))->Value().toLongLong())
                            .arg(q->FieldByName(QStringLiteral("Nome"))->AsString()));
        CarregarConsultas();
    });
}
