/*
 * Runs the print dialog from first show to the text sent to a matrix printer. The first showEvent
 * calls FormShow, which restores the saved kind of printout and loads the printer names together
 * with their ports. BtnPrintClick then saves the kind, checks the printer choice and hands the
 * port to imprimirMatricial, which gathers the sale's data and sends the contract. The connection
 * and the sale dataset come from the constructor or, when null there, from DM1. Errors travel as
 * exceptions up to showEvent or BtnPrintClick, which turn them into message boxes.
 */
#include "sales/ui/uRptContratoVenda.h"

#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UConfig.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/SpinEditEx.h"
#include "database/UDM1.h"
#include "sales/ContratoVenda.h"
#include "sales/UVendaImpressao.h"
#include "sales/ui/UBotoesDialogo.h"
#include "shell/UVariaveisGlobais.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

#include <exception>

namespace {

// Holds the wait cursor for the life of a scope. Qt keeps override cursors on a stack, so every
// set needs its restore; the destructor gives it on early returns and exceptions too.
struct uRptContratoVenda_Ampulheta
{
    uRptContratoVenda_Ampulheta() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~uRptContratoVenda_Ampulheta() { QApplication::restoreOverrideCursor(); }
};

// The shared sale-items dataset open while the contract prints, closed again when it was closed.
struct uRptContratoVenda_Itens
{
    uRptContratoVenda_Itens()
    {
        // A dataset that is already open belongs to some other user of DM1, so it is left alone
        // and m_abriu stays false. The destructor closes only what this object opened.
        if (DM1 && DM1->zqItensVendas && !DM1->zqItensVendas->Active()) {
            DM1->zqItensVendas->Open();
            m_abriu = true;
        }
    }
    ~uRptContratoVenda_Itens()
    {
        if (m_abriu) {
            DM1->zqItensVendas->Close();
        }
    }
    bool m_abriu = false;
};

// Exception carries its text as a QString, which is returned directly; for other exceptions what()
// is read as UTF-8.
QString uRptContratoVenda_Mensagem(const std::exception &e)
{
    if (const auto *ex = dynamic_cast<const Exception *>(&e)) {
        return ex->message();
    }
    return QString::fromUtf8(e.what());
}

} // namespace

TrptContatoVendas::TrptContatoVendas(QWidget *parent, TConexao *conexao, TDataSet *vendas)
    : QDialog(parent), m_conexao(conexao), m_vendas(vendas)
{
    setObjectName(QStringLiteral("rptContatoVendas"));
    setWindowTitle(QStringLiteral("Contato de Venda"));

    cbTipoImpressora = new TComboBoxEx2(this);
    cbTipoImpressora->setObjectName(QStringLiteral("cbTipoImpressora"));
    cbTipoImpressora->SetAutoDrop(false);
    // The order must match TTipoImpressaoContrato, because the index of the list is compared with
    // its values and saved as the kind: "Matricial" is index 2, ticMatricial.
    cbTipoImpressora->SetItems({QStringLiteral("A4"), QStringLiteral("A5"), QStringLiteral("Matricial (Contínuo)")});
    SpinEdit1 = new TSpinEditEx(this);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    SpinEdit1->setRange(0, 999);
    SpinEdit1->setValue(1);
    lPorta = new QLabel(QStringLiteral("Informe a Impressora Matricial"), this);
    lPorta->setObjectName(QStringLiteral("lPorta"));
    cbImpressoraMatricial = new TComboBoxEx2(this);
    cbImpressoraMatricial->setObjectName(QStringLiteral("cbImpressoraMatricial"));
    cbImpressoraMatricial->SetAutoDrop(false);
    BtnPrint = new QPushButton(QStringLiteral("Imprimir"), this);
    BtnPrint->setObjectName(QStringLiteral("BtnPrint"));
    BtnPrint->setToolTip(QStringLiteral("Imprimir"));
    BtnPrint->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("Cancelar"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setToolTip(QStringLiteral("Cancelar e Sair"));
    BtnCancel->setAutoDefault(false);

    DisporDialogoImpressao(this, cbTipoImpressora, SpinEdit1, lPorta, cbImpressoraMatricial, BtnPrint, BtnCancel);
    setFixedSize(360, 150);

    connect(cbTipoImpressora, &QComboBox::currentIndexChanged, this, [this] { cbTipoImpressoraChange(); });
    connect(BtnPrint, &QPushButton::clicked, this, [this] { BtnPrintClick(); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { BtnCancelClick(); });
    // The signal is connected only after the list was filled, so this call sets the first
    // visibility of the printer fields.
    cbTipoImpressoraChange();
}

TrptContatoVendas::~TrptContatoVendas() = default;

TConexao &TrptContatoVendas::conexao() const
{
    if (m_conexao) {
        return *m_conexao;
    }
    if (!DM1 || !DM1->ZConnection) {
        throw Exception(QStringLiteral("O módulo de dados não foi criado."));
    }
    return *DM1->ZConnection;
}

TDataSet &TrptContatoVendas::vendas() const
{
    if (m_vendas) {
        return *m_vendas;
    }
    if (!DM1 || !DM1->zqVendas) {
        throw Exception(QStringLiteral("O módulo de dados não foi criado."));
    }
    return *DM1->zqVendas;
}

void TrptContatoVendas::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring a minimized window, and
    // must not reset the user's choices. The flag is set before FormShow, so a failed load is not
    // repeated on the next show. The catch keeps exceptions from leaving a Qt event handler.
    if (!m_mostrado && !event->spontaneous()) {
        m_mostrado = true;
        try {
            FormShow();
        } catch (const std::exception &e) {
            ShowMessageBox(uRptContratoVenda_Mensagem(e), windowTitle(), MsgFlags::Error);
        }
    }
}

void TrptContatoVendas::cbTipoImpressoraChange()
{
    const bool matricial = cbTipoImpressora->currentIndex() == ticMatricial;
    lPorta->setVisible(matricial);
    cbImpressoraMatricial->setVisible(matricial);
}

void TrptContatoVendas::FormShow()
{
    const int tipo = TConfigIni::GetInstance()->ImpressoraMatricial()->Tipo();
    // A saved kind outside 0 to 2 falls back to A4; a stored 5, for example, selects index 0.
    cbTipoImpressora->setCurrentIndex(tipo >= ticA4 && tipo <= ticMatricial ? tipo : ticA4);
    // setCurrentIndex emits nothing when the index stays the same, so the visibility is refreshed
    // explicitly.
    cbTipoImpressoraChange();
    QStringList nomes;
    LerImpressorasMatriciais(conexao(), QStringLiteral("TrptContatoVendas.FormShow"), nomes, m_portas);
    cbImpressoraMatricial->SetItems(nomes);
    // No printer is preselected: the user has to pick one before BtnPrintClick accepts the matrix
    // kind.
    cbImpressoraMatricial->setCurrentIndex(-1);
}

bool TrptContatoVendas::BtnPrintClick()
{
    try {
        uRptContratoVenda_Ampulheta ampulheta;
        const int tipo = cbTipoImpressora->currentIndex() < 0 ? ticA4 : cbTipoImpressora->currentIndex();
        // The kind is saved before the checks below, so it is remembered even when nothing gets
        // printed.
        TConfigIni::GetInstance()->ImpressoraMatricial()->SetTipo(tipo);
        if (tipo != ticMatricial) {
            ShowMessageBox(QStringLiteral("Não implementado"), windowTitle(), MsgFlags::Information);
            return false;
        }
        const int i = cbImpressoraMatricial->currentIndex();
        // The index chosen among the names is used in m_portas, so both lists must keep the same
        // order and length. The bounds check covers -1, nothing chosen, as well as a list of ports
        // shorter than the names.
        if (i < 0 || i >= m_portas.size()) {
            ShowMessageBox(QStringLiteral("Informa a porta da impressora."), windowTitle(), MsgFlags::Information);
            cbImpressoraMatricial->setFocus(Qt::OtherFocusReason);
            return false;
        }
        imprimirMatricial(m_portas.at(i));
    } catch (const std::exception &e) {
        // A failed print says why and nothing more.
        ShowMessageBox(uRptContratoVenda_Mensagem(e), windowTitle(), MsgFlags::Information);
        return false;
    }
    // The cursor object died with the try block, so this message appears with the normal cursor.
    // The catch above also runs after its destruction.
    ShowMessageBox(QStringLiteral("Impressão concluida"), windowTitle(), MsgFlags::Information);
    return true;
}

void TrptContatoVendas::imprimirMatricial(const QString &porta)
{
    QString erro;
    // The port is checked before any dataset is touched; its error text reaches the user through
    // the catch in BtnPrintClick.
    if (!PortaContratoValida(porta, &erro)) {
        throw Exception(erro);
    }
    // Must stay alive until the function ends, so that the items remain open while the contract is
    // read and sent, and are closed again if a step throws.
    uRptContratoVenda_Itens itens;
    TDataSet &v = vendas();
    const qint64 idVenda = v.FieldByName(QStringLiteral("idVenda"))->AsInt64();
    TDadosContrato d = LerDadosContrato(conexao(), idVenda, v.FieldByName(QStringLiteral("razaoSocial"))->AsString());
    // Company and date are filled in here, after the read and before TextoContrato composes the
    // text from them.
    d.CidadeEmpresa = Empresa.Cidade;
    d.UFEmpresa = Empresa.UF;
    d.Hoje = QDate::currentDate();
    EnviarContrato(porta, TextoContrato(d, SpinEdit1->value()));
}

void TrptContatoVendas::BtnCancelClick()
{
    reject();
}
