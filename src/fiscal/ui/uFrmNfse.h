// The service-invoice files window: free RPS numbers taken from the municipality's
// authorisation file, the RPS batch written into a folder, the return file reconciled; its
// status line and progress bar are the exchange's label and bar. Also the two Qt adapters of the
// exchange's progress interfaces, for any screen that runs the exchange.
#pragma once

#include "fiscal/uArquivosNFSe.h"
#include "shell/ui/UBaseForm.h"

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class TControleNfse;

// The exchange's messages on a label, shown at once.
class TRotuloNfseQt : public INfseRotulo
{
public:
    explicit TRotuloNfseQt(QLabel *label) : m_label(label) {}
    void SetText(const QString &texto) override;

private:
    QLabel *m_label;
};

// The exchange's steps on a progress bar, shown at once.
class TBarraNfseQt : public INfseBarra
{
public:
    explicit TBarraNfseQt(QProgressBar *barra) : m_barra(barra) {}
    void Configurar(int minimo, int maximo, int posicao) override;
    void Avancar() override;

private:
    QProgressBar *m_barra;
};

class TfrmNfse : public TBaseForm
{
    Q_OBJECT
public:
    explicit TfrmNfse(QWidget *parent = nullptr);
    ~TfrmNfse() override;

    // The file and folder choosers (tests answer them): the chosen path, empty when cancelled.
    static inline std::function<QString(QWidget *pai, const QString &titulo, const QString &filtro)> EscolherArquivo;
    static inline std::function<QString(QWidget *pai, const QString &titulo)> EscolherPasta;

    TControleNfse *ControleNfse() const { return m_controle.get(); }

    void tsObterShow();
    void tsGravarShow();
    void tsConciliarShow();
    void btnArquivoRpsClick();
    void btnArquivoNfseClick();
    void btnPastaLoteClick();
    void btnObterClick();
    void btnGravarClick();
    void btnConciliarClick();
    void BitBtn1Click();
    void BtnSairClick();

    QTabWidget *PageControl1;
    QWidget *tsObter;
    QWidget *tsGravar;
    QWidget *tsConciliar;
    QLineEdit *edtArquivoRps;
    QPushButton *btnArquivoRps;
    QLabel *lAtual;
    QLabel *lImportada;
    QPushButton *btnObter;
    QLineEdit *edtPastaLote;
    QPushButton *btnPastaLote;
    QLabel *lGravados;
    QPushButton *btnGravar;
    QPushButton *BitBtn1;
    QLineEdit *edtArquivoNfse;
    QPushButton *btnArquivoNfse;
    QLabel *lConciliada;
    QLabel *lPendente;
    QPushButton *btnConciliar;
    QLabel *labelProgresso;
    QProgressBar *pbPrograsso;
    QPushButton *BtnSair;

protected:
    void FormCreate() override;
    bool FormKeyDown(QKeyEvent *event, QWidget *focused) override;

private:
    void AtualizarQtdeAtual();
    void AtualizarQtdePendente();
    int contar(const QString &sql);
    QString escolherArquivo(const QString &titulo, const QString &filtro);

    std::unique_ptr<TControleNfse> m_controle;
    std::unique_ptr<TRotuloNfseQt> m_rotulo;
    std::unique_ptr<TBarraNfseQt> m_barra;
};
