// The note list: the stock and fiscal movements of one direction (TipoMovimentoAtual, "E" or
// "S") over the data module's shared movement query, filtered by period, type, situation and
// nature of operation; from it notes are added and edited in the note editor, deleted while
// being assembled (releasing the coupons a grouping note took), converted from a non-fiscal
// sale, duplicated, cancelled within the company's time limit, printed (DANFE, correction
// letter, packing list) and imported from a text file, and the web service's status is asked.
// The screens of other units are reached through the hooks below, which the table of screens
// binds; an unbound hook makes its button do nothing. The emission ("Gerar NFe") is the list's
// own, through the fiscal engine, unless a hook takes it over.
#pragma once

#include "core/uReturnCustom.h"
#include "shell/ui/UlstBase.h"

#include <QString>
#include <functional>

class QComboBox;
class QDialog;
class QPushButton;
class TConexao;
class TDateEditEx;
class TlstAuxiliar;

// The list's buttons in the rights catalogue, under the group "Movimentação do Estoque".
void RegistrarDireitosListaMovimentacao();

class TlstMovimentacaoNFe : public TlstBase
{
    Q_OBJECT
public:
    TlstMovimentacaoNFe();
    ~TlstMovimentacaoNFe() override;

    // --- Hooks of the table of screens ----------------------------------------------------------
    // The note editor, opened on the shared movement row that Adicionar appended or Editar put
    // into edit.
    static inline TFormClass EditorNota;
    // The model-2 paper consumer note, shown modally on the connection (Adicionar on "NFVC").
    static inline std::function<void(QWidget *pai, TConexao &conexao)> NotaModelo2;
    // The cancel dialog of the movement: true when the note was cancelled and committed.
    static inline std::function<bool(QWidget *pai, qint64 idMovimentacao)> CancelarNota;
    // The correction-letter dialog of an NF-e.
    static inline std::function<void(QWidget *pai, qint64 idMovimentacao)> CartaCorrecao;
    // The NF-e text-file importer: imports the file through the connection without committing;
    // its result's message is shown either way.
    static inline std::function<TReturnBoolean(TConexao &conexao, const QString &arquivo)> ImportarTxt;
    // Takes over the emission of the current row ("Gerar NFe"); unbound, the list emits the row
    // itself through EmissaoNota and reads it again.
    static inline std::function<void(TlstMovimentacaoNFe &lista)> EmitirNota;
    // How a file is chosen (title, filter as "NFe|*.txt") and how the search dialog is run:
    // the Qt dialogs unless a test answers.
    static inline std::function<QString(QWidget *pai, const QString &titulo, const QString &filtro)> EscolherArquivo;
    static inline std::function<int(TlstAuxiliar &)> ExecutarBusca;

    // The filter of the controls and the direction of TipoMovimentoAtual on the shared query.
    void cbTipoChange();
    // The row's movement id (0 when the list is empty) and a column of the current row.
    qint64 IdAtual() const;
    QString Campo(const char *coluna) const;
    // The next number of the current row's numbering; to be read inside the emission's unit of
    // work, whose transaction keeps the numbering's row locked until it ends.
    int ProximoNumeroNF();
    // The note of that id made current and opened in the note editor ("Editar"); false when the
    // list's filter does not show it.
    bool EditarNota(qint64 idMovimentacao);

    void btnConverterEmNFeClick();
    void btnNFeClick();
    void btnSituacaoServicoClick();
    void BitBtn3Click();
    void BitBtn2Click();
    void BitBtn4Click();
    void btnImportarTxtClick();
    void cxbDuplicarNFeClick();
    void btnRomaneioClick();
    void btnImpCCEClick();
    void BtnPrintDanfeClick();
    void BtnLocalizarClick();
    void BtnAddNotaClick();
    void BtnEditNotaClick();
    void BtnDeleteNotaClick();
    void BtnOkNotaClick();

    TDateEditEx *dtpInicio;
    TDateEditEx *dtpFim;
    QComboBox *cbTipo;
    QComboBox *cbSituacao;
    QComboBox *cbNatop;
    QPushButton *btnConverterEmNFe;
    QPushButton *btnNFe;
    QPushButton *btnSituacaoServico;
    QPushButton *BitBtn3;
    QPushButton *BitBtn2;
    QPushButton *BitBtn4;
    QPushButton *btnImportarTxt;
    QPushButton *cxbDuplicarNFe;
    QPushButton *btnRomaneio;
    QPushButton *btnImpCCE;

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    bool vazia() const;
    TConexao &conexao() const;
    void irPara(qint64 idMovimentacao);
    // Releases the coupons of a cancelled note in a unit of work of its own, committed.
    void liberarCupons(qint64 idMovimentacao);

    bool m_filtroLigado = false;
};
