// The note editor: one movement of the data module's shared datasets edited in place, the header
// in its fields and combos, the items in the grid (each in the item editor), the referenced
// documents in their tab. The connection commits on Salvar once the header posts and on every
// close, so the items and references already posted stay even when the header's last edits are
// cancelled. The referenced-document dialog is reached through a hook of the table of screens.
#pragma once

#include "shell/ui/UfchMestreDetalhe.h"

#include <functional>

class QComboBox;
class QLabel;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class TDBEditEx;
class TDBGridEx;
class TDataSet;
class TDataSetModel;
class TlstAuxiliar;

class TfmdMovimentacaoNFe : public TfmdMestreDetalhe
{
    Q_OBJECT
public:
    TfmdMovimentacaoNFe();

    // The referenced-document dialog, opened on the shared reference row appended or in edit.
    static inline TFormClass FichaReferencia;
    // Runs a search dialog and gives its result; the dialog's own exec when unset (tests set it).
    static inline std::function<int(TlstAuxiliar &)> ExecutarBusca;

    void BtnAddItemClick();
    void BtnOkNotaClick();
    void cbDocProprioChange();
    void cbSituacaoChange();
    void btnAddRefClick();
    void btnEditRefClick();
    void btnDelRefClick();
    // The lookups. A whole number typed in the name or the carrier picks that person silently
    // when it is one of the mode's role; otherwise the dialog opens with it as a fixed filter.
    void btnPessoaClick();
    void btnCidadeClick();
    void btnAidfClick();
    // The change of nature over the items, then the header; the exit rebuilds the information.
    void cbNatOpChange();
    void cbNatOpExit();
    void btnTransportadorClick();
    void edtChaveNFeExit();
    void BtnLocalizarNotaClick();
    // The import tab shows for an entry from abroad, the export tab for an exit abroad.
    void AjustarAbaImportacao();
    void AjustarAbaExportacao();

    QComboBox *cbNatOp;
    QComboBox *cbDocProprio;
    QComboBox *cbSituacao;
    QComboBox *cbFinalidade;
    QComboBox *cbFrete;
    TDBEditEx *edtChaveNFe;
    TDBEditEx *edtSerie;
    TDBEditEx *edtAidf;
    TDBEditEx *edtNumNF;
    TDBEditEx *edtNome;
    TDBEditEx *edtMotivoCancelamento;
    QTabWidget *pgcAbas;
    TDBGridEx *grdReferencias;
    QPushButton *btnAddRef;
    QPushButton *btnEditRef;
    QPushButton *btnDelRef;
    QPushButton *btnPessoa;
    QPushButton *btnCidade;
    QPushButton *btnAidf;
    QPushButton *btnTransportador;
    TDBEditEx *edtTransportador;
    TDBEditEx *edtPlaca;
    QComboBox *cbUFDesemb;
    QComboBox *cbViaTransp;
    QComboBox *cbIntermedio;
    QComboBox *cbUFSaida;
    QComboBox *cbFormaPagamento;
    QComboBox *cbCaixa;
    QComboBox *cbContaCaixa;
    QComboBox *cbEntrada;
    QSpinBox *edtQtdeParcelas;
    QSpinBox *edtIntervalo;
    QPushButton *btnGerarPercelas;
    TDBGridEx *grdParcelas;
    QRadioButton *rbSomaICMSSTSim;
    QRadioButton *rbSomaICMSSTNao;
    // The note's instalments listed in the grid, posted row by row.
    TDataSet *zqContas;

    // The header's totals and volumes from the items.
    void AtualizarTotais();
    // The down payment and the instalments of the note, replacing the listed ones.
    void btnGerarPercelasClick();
    // The grid's rows of the note again.
    void AbrirParcelas();

protected:
    void FormCreate() override;
    void FormClose() override;
    void FormActivate() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The whole-note check before Salvar, Adicionar, the reference's add and the instalments: the
    // combos into the row, the rules' first failure shown with its field focused; false stops.
    bool ValidarNota();
    // The combos' codes into the header row (those the user may have changed).
    void gravarCombos();
    // The items' CFOP and tank checks of Salvar; false after the message.
    bool conferirItens();
    // The receivables of an own NF-e against its total on Salvar; false after the message.
    bool conferirParcelas();
    bool somenteLeitura() const;
    QString campo(const char *nome) const;
    int executar(TlstAuxiliar &busca);
    void buscarPessoa(const QString &digitado);
    void pessoaEscolhida(const TDataSet &r);
    void buscarTransportador(const QString &digitado);
    void transportadorEscolhido(const TDataSet &r);
    void editarCabecalho();
    QWidget *pagina(const char *nome) const;

    QLabel *lblNome = nullptr;
    QLabel *lblDtMov = nullptr;
    TDataSetModel *m_modelRef = nullptr;
    TDataSetModel *m_modelParcelas = nullptr;
    bool m_somenteLeitura = false;
    int m_posicaoNatOp = -1; // the nature's position when the combo was entered
};
