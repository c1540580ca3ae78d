// The sale-order screen ("Ficha de Vendas"): one sale object in order mode handed over by the
// caller, edited here: seller, customer (or a new one through the person record), plan, items
// through the item editor, freight, the sale-level discount or surcharge with the plan's limits
// behind the supervisor's password, the down payment, vehicle data, notes, the customer's credit
// and the RT beneficiary. Everything is computed by the sale object. Saving checks the sale and
// the customer's credit, then finalises it as a non-fiscal sale or stores it (open or reserved),
// commits, and prints what follows; closing rolls back whatever is left pending.
#pragma once

#include "core/Currency.h"
#include "sales/uVenda.h"
#include "shell/ui/UBaseForm.h"

#include <QString>
#include <functional>
#include <memory>

class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;
class QTimer;
class TConexao;
class TEditNumericEx;
class TfrmRT;
class TlstAuxiliar;

// The sale-order screen's buttons and its item editor's "Salvar Item" in the rights catalogue, under
// the group "Vendas".
void RegistrarDireitosVendas();

class TfmdVendas : public TBaseForm
{
    Q_OBJECT
public:
    explicit TfmdVendas(QWidget *parent = nullptr);
    ~TfmdVendas() override;

    // Shows the sale (new or loaded by the caller; not owned) and returns at once. `PV` (a
    // pre-sale) keeps the seller fixed.
    void Execute(TVenda *Venda, bool PV);
    // Direct-sale mode opened from the menu: the screen owns its sale object and starts it when
    // first shown.
    void AssumirVenda(std::unique_ptr<TVenda> venda);
    TVenda *Venda() const { return fVenda; }

    // False: no questions, dialogs or printouts when saving, and the editing controls locked.
    bool ConfirmacaoManual = true;
    TTipoDesconto TipoDesconto() const { return FTipoDesconto; }

    // The person record for a new customer (a screen of another folder), opened as a child
    // window on the shared persons dataset's current row; set by the table of screens.
    static inline std::function<void()> AbrirFichaPessoa;
    // How the search dialogs and the RT dialog are run: exec() unless a test answers them.
    static inline std::function<int(TlstAuxiliar &)> ExecutarBusca;
    static inline std::function<int(TfrmRT &)> ExecutarRT;
    // How the modal printouts and the amount-paid dialog are run: exec() unless a test answers.
    static inline std::function<int(QDialog &)> ExecutarDialogo;

    // Saving: the customer's credit check (overdue accounts, the limit) and the save itself,
    // which finalises or stores the sale and commits; false (after its message) when refused.
    bool VerificarCredito();
    bool Salvo();
    // The buttons of the bar.
    void BtnOkClick();
    // "Salvar" pressed by the caller that loaded the sale (the delivery control, with manual
    // confirmation off): the button's own save, run whatever the button's state and the
    // operator's right on it, because the caller has already changed the sale's items and the
    // sale must follow them. A finished or cancelled sale is not stored again: the screen closes.
    // True when the sale was stored (or there was nothing to store); false after the refusal's
    // or failure's message, the screen left open.
    bool SalvarPeloChamador();
    void BtnCancelClick();
    void BtnPrintClick();
    void BtnCEntregaClick();
    void BtnMCClick();
    // The screen and the sale object cleared for the next sale.
    void LimparTela();

    // Showing the sale, with or without its items.
    void CarregarTela(bool itens);
    void CarregarItens();
    void CarregarCredito();
    // False (after its message) when another workstation changed the stored status.
    bool VerificarStatus();

    void BtnAddClick();
    void BtnEditClick();
    void BtnDeleteClick();
    void btnVendedorClick();
    void btnClienteClick();
    void btnNovoClick();
    void btnPlanoClick();
    // The plan of that id (taken without the dialog when it is an active plan), or the dialog.
    void SelecionarPlano(int id);
    void AbrirRT();
    void LiberarDesconto();
    void LiberarAcrescimo();
    void LiberarEntrada();
    // The new-customer wait: once the person record is done, its person becomes the customer.
    void TimerClienteTimer();

    // Header.
    QLineEdit *edtIdVenda;
    QLineEdit *edtData;
    QLineEdit *edtStatus;
    QLineEdit *edtVendedor;
    QPushButton *btnVendedor;
    QLineEdit *edtCliente;
    QPushButton *btnCliente;
    QPushButton *btnNovo;
    QLineEdit *edtPlano;
    QPushButton *btnPlano;
    QLineEdit *edtPesoBruto;
    QLineEdit *edtPesoLiquido;
    // Totals.
    QLineEdit *edtSubTotal;
    QComboBox *cbTipoFrete;
    TEditNumericEx *edtFrete;
    TEditNumericEx *edtPDesconto;
    TEditNumericEx *edtVDesconto;
    TEditNumericEx *edtPAcrescimo;
    TEditNumericEx *edtVAcrescimo;
    TEditNumericEx *edtEntrada;
    QLineEdit *edtParcelamento;
    QLineEdit *edtTotal;
    // Vehicle and notes.
    QLabel *lblPlaca;
    QLineEdit *edtPlaca;
    QLabel *lblChassi;
    QLineEdit *edtChassi;
    QPlainTextEdit *mmObs;
    // Credit panel.
    QLineEdit *edtLimite;
    QLineEdit *edtDisponivel;
    QLineEdit *edtEmAtraso;
    // Items.
    QTableView *DBGridEx;
    QStandardItemModel *fdmItens;
    QPushButton *BtnCEntrega;
    QPushButton *BtnMC;
    QPushButton *BtnGerarOS;
    QTimer *TimerCliente;

protected:
    void FormShow() override;
    void FormClose() override;
    bool FormKeyDown(QKeyEvent *event, QWidget *focused) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TConexao *conexao() const;
    TVendaDto &dados() const;
    bool temPlano() const;
    void focarInicio();
    void conjuntoEdicao(bool habilitado);
    void camposDesconto();
    void clienteEscolhido(int id, int idPlanoVenda);
    int executar(TlstAuxiliar &busca);
    void editorFechou(QObject *editor);
    void abrirEditor(std::unique_ptr<uDtoItensVenda::TItemVendaDto> item);
    int itemAtual() const;
    void restaurarPessoas();
    int executarDialogo(QDialog &dialogo);
    void imprimirVenda(bool comprovante);
    void imprimirCarneNota();
    // What "Salvar" does once allowed: the save, the printouts, then the next sale or closing.
    bool salvar();
    // After a completed save: the next sale in direct-sale mode, otherwise the screen closes.
    void proximaVenda();

    void cbTipoFreteChange(int index);
    void edtFreteExit();
    void descontoExit(TEditNumericEx *edit, bool desconto, bool percentual);
    void edtEntradaExit();

    TVenda *fVenda = nullptr;
    std::unique_ptr<TVenda> m_vendaPropria;
    int idItemSelecionado = 0;
    bool bPV = false;
    TTipoDesconto FTipoDesconto = TTipoDesconto::VendaGeral;
    QString UltimoStatus;
    bool bPessoasFechada = false;
    bool bAddItem = false;
    bool bEdtItem = false;
    bool m_carregando = false;
};
