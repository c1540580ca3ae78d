// The cargo manifest's editor: its header (series and number from an MDFE AIDF, dates, issuer
// type), the traction vehicle with its owner, and the lists of cities, route states, drivers,
// trailers, vouchers, NF-e with their transport units and seals, each row in its record form.
// Only a manifest being built ("M") can be changed here.
#pragma once

#include "shell/ui/UfchMestreDetalhe.h"

#include <QList>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TDBDateEditEx;
class TDBEditEx;
class TDBGridEx;

class TfmdManifesto : public TfmdMestreDetalhe
{
    Q_OBJECT
public:
    TfmdManifesto();
    ~TfmdManifesto() override;

    void BtnOkManifestoClick();
    void btnAIDFClick();
    void btnPessoaClick();
    void btnSelecionaVeiculoClick();
    void cbVeiculoTerceirosClick();

    // Prepares the header; false when the operator must act first (after the message).
    bool ValidarCabecalho();
    int CalcularItemPercuso() const;
    void AtualizarTotais();
    void AtualizarUFIni();
    QString UFIni() const { return m_UFIni; }

    // One child list: its grid and its add, edit and delete buttons.
    struct TLista
    {
        QString Nome;
        TDataSet *Query = nullptr;
        TDBGridEx *Grade = nullptr;
        QPushButton *Add = nullptr, *Edit = nullptr, *Delete = nullptr;
        bool Cabecalho = false;           // the header is prepared and posted first
        std::function<bool()> Condicao;   // false after its message
        std::function<QWidget *()> Abrir; // opens the row's form
    };
    TLista *Lista(const QString &nome);
    void Adicionar(TLista &l);
    void Editar(TLista &l);
    void Apagar(TLista &l);

    TDBEditEx *dbeAIDF, *dbeSerie, *dbeNumNF, *dbeHrEmissao, *dbeIniViagem, *dbeChaveNFe, *dbeMotivoCancelamento,
        *dbeRNTRC, *dbeCodAgPorto, *DBEditEx44, *DBEditEx56;
    TDBDateEditEx *dbedtEmissao, *dtIniViagem;
    QLineEdit *edtQtdeNFe;
    QPlainTextEdit *DBMemo1, *DBMemo2;
    QPushButton *btnAIDF, *btnPessoa, *btnSelecionaVeiculo;
    QComboBox *cbSituacao, *cbTipoEmitente, *cbTipoCarroceria, *cbTipoRodado, *cbTipoProprietario, *cbUFVeiculo,
        *cbEstadoDescarregamento;
    QCheckBox *cbVeiculoTerceiros;
    TDBEditEx *dbePlaca, *dbeCodIntVeic, *dbeTara, *dbeRENAVAM, *dbeCapKG, *dbeCapM3, *razaoSocial;
    QLineEdit *rgIe, *cpfCnpj, *rntc, *ufPes;
    QTabWidget *pgcManifesto, *pgcVeiculo;

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose() override;
    bool FormKeyDown(QKeyEvent *event, QWidget *focused) override;

private:
    TLista &novaLista(QWidget *pai, const QString &nome, const QString &titulo, TDataSet *q);
    bool gravarCabecalho(bool comTracao);
    bool somenteLeitura() const;
    bool podeAgirLista(const QPushButton *b) const;
    void bloquear();
    void mostrarVeiculo();
    void mostrarDono(const QString &cpfCnpj, const QString &rgIe, const QString &rntc, const QString &uf);
    void reabrirFilhas();
    void atualizar();
    bool recusarVeiculo(const char *texto, QWidget *foco);
    template <class T> T *abrir();

    QString m_UFIni;
    QList<TLista *> m_listas;
    QList<TDataSet *> m_filhas;
};
