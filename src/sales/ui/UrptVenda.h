// The sale printout: the dialog of the kind and the copies ("Proposta de venda"), the page
// report on A4 portrait or A5 landscape with its preview and its PDF, and the character-printer
// layouts of sales/UVendaImpressao. The delivery receipt (UrptComprovanteEntrega) is the same
// dialog with its own title, customer box, summary and signatures.
#pragma once

#include "sales/UVendaImpressao.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <memory>

class QLabel;
class QPushButton;
class TComboBoxEx2;
class TConexao;
class TReport;
class TSpinEditEx;
class TVendaDto;

// A caption of the page report that the screens opening the dialog may change.
struct TRotuloRelatorio
{
    QString Caption;
};

// The kinds of printout, in the order the dialog offers them.
enum TTipoImpressaoVenda { tivA4 = 0, tivA5 = 1, tivContinuo = 2, tivBobina = 3, tivMiniImpressora = 4 };

class TrptVenda : public QDialog
{
    Q_OBJECT
public:
    explicit TrptVenda(QWidget *parent = nullptr, TConexao *conexao = nullptr);
    ~TrptVenda() override;

    // The sale printed (not owned); set before the dialog is shown.
    TVendaDto *Venda() const { return fVenda; }
    void SetVenda(TVendaDto *venda) { fVenda = venda; }

    TTipoRelatorio TipoRelatorio = trVendas;
    // The measurements of the square-metre items, printed in front of the remarks.
    QString sPecas;
    // The shade of the next item row: carried from one printing to the next of this dialog.
    bool gZebrado = false;
    // The heading over the items ("Descrição dos Produtos"; the service tickets set their own).
    TRotuloRelatorio QRLabel11;

    TComboBoxEx2 *cbTipoImpressora = nullptr;
    TSpinEditEx *SpinEdit1 = nullptr;
    QLabel *lPorta = nullptr;
    TComboBoxEx2 *cbImpressoraMatricial = nullptr;
    QPushButton *BtnPrint = nullptr;
    QPushButton *BtnCancel = nullptr;

    // Reads the remembered kind, the vehicle flag and the matrix printers; showing calls it.
    void Execute();
    // Prints in the chosen kind; false when nothing was printed. Failures are shown.
    bool Imprimir();
    // The page report on A4 portrait, one copy, as the PDF file `Arquivo` ("Proposta.pdf" when
    // empty; the name used is written back). Raises on a failed export.
    bool SalvarPDF(QString &Arquivo);

    // The page report of the sale for the report layer.
    void MontarRelatorio(TReport &r, bool a5);
    // The matrix printers offered: names and ports with the same indexes.
    const QStringList &PortasMatriciais() const { return m_portas; }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    TConexao &conexao() const;
    void atualizarPorta();
    bool imprimirPagina(bool a5);
    bool imprimirMatricial(bool bobina);
    bool imprimirMiniImpressora();

    TConexao *m_conexao;
    TVendaDto *fVenda = nullptr;
    bool m_dadosVeiculo = false;
    bool m_executado = false;
    QStringList m_portas;
    std::unique_ptr<TReport> m_relatorio;
};
