#include "petshop/ui/uFrmAniversariantes.h"

#include "core/ui/DBGridEx.h"
#include "core/ui/RadioGroupEx.h"
#include "core/UConfiguracoes.h"
#include "core/UMensagens.h"
#include "core/ui/UReport.h"
#include "core/ui/UReportPreview.h"
#include "core/uObjListModel.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace {

const QString FrmAniversariantes_Grupo = QStringLiteral("frmAniversariantes");

// A month-and-day picker: the year plays no part in the window.
QDateEdit *FrmAniversariantes_Picker(QWidget *parent, const char *nome)
{
    auto *d = new QDateEdit(parent);
    d->setObjectName(QString::fromLatin1(nome));
    d->setDisplayFormat(QStringLiteral("dd/MM"));
    return d;
}

} // namespace

TfrmAniversariantes::TfrmAniversariantes(QWidget *parent) : TbaseLista(parent)
{
    setWindowTitle(QStringLiteral("Lista de Aniversariantes"));
    auto *painel = new QWidget(lgFiltros);
    auto *h = new QHBoxLayout(painel);
    h->setContentsMargins(0, 0, 0, 0);
    auto *periodo = new QGroupBox(QStringLiteral("Periodo de "), painel);
    periodo->setObjectName(QStringLiteral("gbPeriodo"));
    auto *p = new QHBoxLayout(periodo);
    dtwpInicio = FrmAniversariantes_Picker(periodo, "dtwpInicio");
    dtwpFim = FrmAniversariantes_Picker(periodo, "dtwpFim");
    p->addWidget(dtwpInicio);
    p->addWidget(new QLabel(QStringLiteral(" a "), periodo));
    p->addWidget(dtwpFim);
    h->addWidget(periodo);
    rgLista = new TRadioGroupEx(painel);
    rgLista->setObjectName(QStringLiteral("rgLista"));
    rgLista->setTitle(QStringLiteral("Lista de aniversariantes"));
    rgLista->AddItem(QStringLiteral("Pets"), 0);
    rgLista->AddItem(QStringLiteral("Clientes"), 1);
    h->addWidget(rgLista);
    // Kept for its setting only: the box is never shown.
    cbExibirNaAbertura = new QCheckBox(QStringLiteral("Exibir na abertura do sistema"), painel);
    cbExibirNaAbertura->setObjectName(QStringLiteral("cbExibirNaAbertura"));
    cbExibirNaAbertura->setVisible(false);
    h->addWidget(cbExibirNaAbertura);
    h->addStretch(1);
    if (auto *campos = qobject_cast<QGridLayout *>(lgFiltros->layout())) {
        campos->addWidget(painel, 0, 0, 1, 5);
    }

    fdmAniversariantes = std::make_unique<TObjLst<TAniversarianteDto>>(true, true);
    ApplyLayout(cxGrid1, fdmAniversariantes->FDMenTable());
    connect(BtnPrint, &QPushButton::clicked, this, &TfrmAniversariantes::Imprimir);
}

TfrmAniversariantes::~TfrmAniversariantes()
{
    cxGrid1->setModel(nullptr);
}

void TfrmAniversariantes::FormCreate()
{
    TbaseLista::FormCreate();
    bAlterar = false;
    if (!fConector) {
        throw Exception(QStringLiteral("Sem conexão com o banco de dados."));
    }
    QDate inicio;
    QDate fim;
    TAniversariantes::JanelaPadrao(QDate::currentDate(), inicio, fim);
    dtwpInicio->setDate(inicio);
    dtwpFim->setDate(fim);
    const int lista = GetConfig(FrmAniversariantes_Grupo, QStringLiteral("rgLista"), 0, *fConector).toInt();
    rgLista->SetItemIndex(lista == 1 ? 1 : 0);
    cbExibirNaAbertura->setChecked(
        GetConfig(FrmAniversariantes_Grupo, QStringLiteral("cbExibirNaAbertura"), false, *fConector).toBool());
    connect(dtwpInicio, &QDateEdit::dateChanged, this, [this] { Guard("dtwpInicioChange", [this] { Carregar(); }); });
    connect(dtwpFim, &QDateEdit::dateChanged, this, [this] { Guard("dtwpFimChange", [this] { Carregar(); }); });
    connect(rgLista, &TRadioGroupEx::ItemClicked, this, [this] { Guard("rgListaClick", [this] { Carregar(); }); });
    connect(cbExibirNaAbertura, &QCheckBox::clicked, this,
            [this] { Guard("cbExibirNaAberturaClick", [this] { cbExibirNaAberturaClick(); }); });
    bAlterar = true;
    Carregar();
}

void TfrmAniversariantes::Carregar()
{
    if (rgLista->ItemIndex() == 1) {
        ListarClientes();
    } else {
        ListarPets();
    }
    if (bAlterar) {
        SetConfig(FrmAniversariantes_Grupo, QStringLiteral("rgLista"), qMax(0, rgLista->ItemIndex()), true, *fConector);
    }
}

void TfrmAniversariantes::ListarPets()
{
    Listar(TListaAniversariantes::Pets);
    m_tituloImpressao = QStringLiteral("Lista de Pets Aniversarianetes");
}

void TfrmAniversariantes::ListarClientes()
{
    Listar(TListaAniversariantes::Clientes);
    m_tituloImpressao = QStringLiteral("Lista de Clientes Aniversarianetes");
}

void TfrmAniversariantes::Listar(TListaAniversariantes aLista)
{
    cxGrid1->setUpdatesEnabled(false);
    const TReturnBoolean r =
        TAniversariantes::Listar(fConector, aLista, dtwpInicio->date(), dtwpFim->date(), *fdmAniversariantes);
    const int pet = fdmAniversariantes->FDMenTable()->ColumnIndex(QStringLiteral("Pet"));
    cxGrid1->setColumnHidden(pet, aLista != TListaAniversariantes::Pets);
    cxGrid1->setUpdatesEnabled(true);
    if (r.HasError) {
        ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Error);
    }
}

void TfrmAniversariantes::Imprimir()
{
    Guard("BtnPrintClick", [this] {
        std::unique_ptr<TReport> relatorio = RelatorioDaGrade(*cxGrid1, windowTitle());
        relatorio->Filtro = m_tituloImpressao;
        PrintReport(*relatorio, this, windowTitle(), true);
    });
}

void TfrmAniversariantes::cbExibirNaAberturaClick()
{
    SetConfig(FrmAniversariantes_Grupo, QStringLiteral("cbExibirNaAbertura"), cbExibirNaAbertura->isChecked(), true,
              *fConector);
}

bool TfrmAniversariantes::FormKeyDown(QKeyEvent *event, QWidget *focused)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Pressionar(BtnPrint);
        return true;
    case Qt::Key_Escape:
        Pressionar(BtnOk);
        return true;
    default:
        return TbaseLista::FormKeyDown(event, focused);
    }
}
