// "Pesquisa de Produtos": the counter clerk's look-up of active products by what is typed into
// the grid, and the price query of the product under the cursor under a chosen sale plan and
// price table, with the plan's limits released by a supervisor. Nothing is stored.
#pragma once

#include "core/ui/UlstAuxiliar.h"
#include "registries/UPesquisaProduto.h"
#include "shell/ui/UBaseForm.h"

#include <QImage>
#include <QPointer>
#include <QStringList>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QTimer;
class TComboBoxEx2;
class TConexao;
class TDataSet;
class TDataSetModel;
class TDBGridEx;
class TfrmVisualizarImagem;

class TfrmPesquisaProduto : public TBaseForm
{
    Q_OBJECT
public:
    TfrmPesquisaProduto();
    ~TfrmPesquisaProduto() override;

    // Set by the opener before Execute.
    TConexao *fConector = nullptr;
    // Where the operators' remembered searches live for the rest of the run (the main window
    // unless replaced), and the logged-in operator's key.
    static inline std::function<QObject *()> DonoConsultas;
    static inline std::function<QString()> IdOperador;
    // How the picture viewer is run: exec() unless a test answers it.
    static inline std::function<int(TfrmVisualizarImagem &)> ExecutarVisualizador;

    void Execute();
    void Calcular();
    void PlanoContas();
    int GetQtdeParcelas() const;
    void Descontos();
    void Acrescimos();
    void Entradas();
    void LimparValores();
    void MontarSQL(int idTabelaPreco);
    void Pesquisar();
    // A search reads this many rows first and as many more each time the grid is scrolled to
    // its last row, so that a search at the counter never waits for every product it matches.
    static constexpr int LinhasPorPagina = 100;
    // Reads `linhas` more rows of the current search (the current row stays); false when every
    // row is read.
    bool CarregarMais(int linhas = LinhasPorPagina);
    bool MaisLinhas() const { return m_maisLinhas; }
    void ExibirImagem();
    void Timer1Timer();
    // Leaving a figure field: its conversion, its limit check and the figures.
    void Saida(QLineEdit *campo);
    void Image1Click();
    // The remembered search of this window's operator.
    TConsulta *Consulta() const { return m_consulta; }
    QString NomeConsulta() const;

    QStringList FSQL;
    QString sFiltro;
    bool bEmBranco = false;
    int idTabela = 0;
    bool DescontoMenor = false;
    bool AcrescimoMaior = false;
    bool EntradaMenor = false;
    TFigurasPesquisa Figuras; // T and G read by the conversions
    TPlanoPesquisa Plano;

    TDataSet *zqPesquisa;
    TDataSet *zqPlano;
    TDBGridEx *cxGrid1;
    QLineEdit *edtConsulta;
    QTimer *Timer1;
    TComboBoxEx2 *cbPlanoVendas, *cbTabelaPreco;
    QLineEdit *edtQtde, *edtDesc, *edtpDesc, *edtAcresc, *edtpAcresc, *edtEnt, *edtpEnt;
    QLineEdit *edtEntrMin, *edtDescMax, *edtAcresMax, *editqtdeParcelas, *edtValParcela, *edtCustoTotal, *edtTotalGeral;
    QLabel *lblCustoTotal = nullptr, *lblProduto, *lblPreco, *Image1;
    QCheckBox *cbImagem, *cbConsulta;
    QPushButton *BtnSair;

protected:
    bool FormKeyDown(QKeyEvent *event, QWidget *focused) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // The grid's key: true when used.
    bool TeclaGrade(QKeyEvent *k);
    bool Lido(QLineEdit *campo, Currency &valor) const;
    // The product key of the current row (empty without rows).
    QString ProdutoAtual() const;
    void IrParaProduto(const QString &idProduto);
    bool Autorizar(const QString &texto);
    // Opens the search with the rows asked so far.
    void abrir();
    void rolagem(int valor);

    TDataSetModel *m_modelo;
    QPointer<TConsulta> m_consulta;
    QList<QLineEdit *> m_campos;
    QImage m_imagem;
    bool m_saindo = false;
    bool m_executado = false;
    int m_limite = LinhasPorPagina;
    bool m_maisLinhas = false;
    bool m_carregando = false;
};
