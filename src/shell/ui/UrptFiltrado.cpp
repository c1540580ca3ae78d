#include "shell/ui/UrptFiltrado.h"

#include "core/Exception.h"
#include "core/UDataSet.h"
#include "core/ui/UMDI.h"
#include "core/UMensagens.h"
#include "core/ui/UReportPreview.h"
#include "database/UDM1.h"
#include "shell/UVariaveisGlobais.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

// ---- TrptBase ----

TrptBase::TrptBase(const QStringList &sql, bool previewModal, QWidget *parent)
    : QWidget(parent), FSQLBase(sql), m_previewModal(previewModal)
{
    zqMestre = new TDataSet(DM1 ? DM1->ZConnection : nullptr, this);
    zqMestre->setObjectName(QStringLiteral("zqMestre"));
    zqMestre->ReadOnly = true;
    zqMestre->SetSQL(FSQLBase);
    QuickRep.SetDataSet(*zqMestre);

    BtnPrint = new QPushButton(QStringLiteral("Imprimir"), this);
    BtnPrint->setObjectName(QStringLiteral("BtnPrint"));
    BtnPrint->setToolTip(QStringLiteral("Imprimir"));
    BtnPrint->setAutoDefault(false);
    connect(BtnPrint, &QPushButton::clicked, this, &TrptBase::imprimirBotao);
}

TrptBase::~TrptBase() = default;

void TrptBase::AddSQL(const QString &linha)
{
    zqMestre->SetSQL(zqMestre->SQL() + QStringList{linha});
}

void TrptBase::AddSQL(const QString &linha, const QString &param, const QVariant &valor)
{
    AddSQL(linha);
    zqMestre->SetParam(param, valor);
}

TReportEmpresa EmpresaDoRelatorio()
{
    TReportEmpresa r;
    r.RazaoSocial = Empresa.RazaoSocial;
    r.Logradouro = Empresa.Logradouro;
    r.Numero = Empresa.Numero;
    r.Bairro = Empresa.Bairro;
    r.Cidade = Empresa.Cidade;
    r.UF = Empresa.UF;
    r.Tel = Empresa.Tel;
    r.Email = Empresa.Email;
    return r;
}

void TrptBase::QuickRepBeforePrint()
{
    QuickRep.Logo = LoadReportLogo();
    QuickRep.Empresa = ReportCompanyLines(EmpresaDoRelatorio());
}

bool TrptBase::Imprimir()
{
    if (!zqMestre->Connection()) {
        throw Exception(QStringLiteral("Erro ao Imprimir Relatório ") + windowTitle() +
                        QStringLiteral(".\rA conexão com o banco de dados não foi criada."));
    }
    zqMestre->Close(); // each print reads the rows again
    QuickRepBeforePrint();
    return PrintReport(QuickRep, this, windowTitle(), m_previewModal);
}

void TrptBase::BtnPrintClick()
{
    zqMestre->SetSQL(FSQLBase);
    Filtrar();
    Imprimir();
}

void TrptBase::imprimirBotao()
{
    // An error must not cross the event loop: it is shown here.
    try {
        BtnPrintClick();
    } catch (const Exception &e) {
        ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
    } catch (const std::exception &e) {
        ShowMessageBox(QString::fromUtf8(e.what()), windowTitle(), MsgFlags::Error);
    }
}

// ---- TrptFiltrado ----

TrptFiltrado::TrptFiltrado(const QStringList &sql, QWidget *parent) : TrptBase(sql, true, parent)
{
    PanelForm = new QWidget(this);
    PanelForm->setObjectName(QStringLiteral("PanelForm"));
    auto *panel = new QVBoxLayout(PanelForm);
    lyFiltros = new QFormLayout;
    lyFiltros->setObjectName(QStringLiteral("lyFiltros"));
    panel->addLayout(lyFiltros);
    panel->addStretch(1);

    PanelBottom = new QWidget(PanelForm);
    PanelBottom->setObjectName(QStringLiteral("PanelBottom"));
    PanelBottom->setFixedHeight(45);
    BtnCancel = new QPushButton(QStringLiteral("Cancelar"), PanelBottom);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setToolTip(QStringLiteral("Cancelar e Sair"));
    BtnCancel->setAutoDefault(false);
    BtnPrint->setParent(PanelBottom);
    auto *bottom = new QHBoxLayout(PanelBottom);
    bottom->addStretch(1);
    bottom->addWidget(BtnPrint);
    bottom->addWidget(BtnCancel);
    panel->addWidget(PanelBottom);

    // The panel fills the window.
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(PanelForm);

    connect(BtnCancel, &QPushButton::clicked, this, &TrptFiltrado::BtnCancelClick);
    // Enter and Esc act on the whole window, whichever filter control has the focus.
    qApp->installEventFilter(this);
}

void TrptFiltrado::addFiltro(const QString &rotulo, QWidget *controle)
{
    controle->setParent(PanelForm);
    lyFiltros->addRow(rotulo, controle);
}

void TrptFiltrado::BtnCancelClick()
{
    close();
}

bool TrptFiltrado::event(QEvent *event)
{
    // A dialog border without border icons inside the multiple-document area.
    if (event->type() == QEvent::ParentChange) {
        if (auto *sw = qobject_cast<QMdiSubWindow *>(parentWidget())) {
            sw->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        }
    }
    return TrptBase::event(event);
}

void TrptFiltrado::showEvent(QShowEvent *event)
{
    TrptBase::showEvent(event);
    if (m_ajustado) {
        return;
    }
    m_ajustado = true;
    // The window takes the size of the panel the descendant filled, and keeps it.
    setFixedSize(layout()->sizeHint());
    if (auto *sw = qobject_cast<QMdiSubWindow *>(parentWidget())) {
        sw->adjustSize();
        sw->setFixedSize(sw->size());
        if (QMdiArea *area = sw->mdiArea()) {
            sw->move(QPoint(std::max(0, (area->viewport()->width() - sw->width()) / 2),
                            std::max(0, (area->viewport()->height() - sw->height()) / 2)));
        }
    }
}

void TrptFiltrado::closeEvent(QCloseEvent *event)
{
    event->accept();
    MDI.ApagaForm(this);
}

bool TrptFiltrado::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto *w = static_cast<QWidget *>(watched);
        // Keys of this screen only: not of a preview or a popup it opened.
        if ((w == this || isAncestorOf(w)) && w->window() == window() && isVisible()) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                BtnPrint->click();
                return true;
            }
            if (key == Qt::Key_Escape) {
                BtnCancel->click();
                return true;
            }
        }
    }
    return TrptBase::eventFilter(watched, event);
}
