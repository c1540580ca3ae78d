// "Impressão de mala direta": a letter template filled for each marked customer, one letter
// after the other (or one per page) under the company header. The recipients are chosen by a
// customer, or by city, status and type, and marked in the grid; the letters are read again
// from the database when they print.
#pragma once

#include "shell/ui/UrptFiltrado.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;
class TDataSet;
class TlstAuxiliar;
class TrptMalaDireta_Modelo;
struct TReportDesenhoInfo;

class TrptMalaDireta : public TrptFiltrado
{
    Q_OBJECT
public:
    explicit TrptMalaDireta(QWidget *parent = nullptr);
    ~TrptMalaDireta() override;

    // How the template, person and city searches are run: exec() unless a test answers.
    static inline std::function<int(TlstAuxiliar &)> ExecutarBusca;

    void BtnPrintClick() override;
    void btnMalaDiretaClick();
    void btnPessoaClick();
    void btnCidadeClick();
    void btnLimparClick();
    void btnMarcarClick();
    // The recipients read again with the filters; every row unmarked.
    void CarregarDestinatarios();
    // Marks or unmarks the recipient of a grid row.
    void AlternarMarca(int linha);
    int Marcados() const;
    QString TextoModelo() const { return m_texto; }
    // The letters of the last print, in their order.
    QStringList Cartas() const;

    QLineEdit *edtDescMalaDireta = nullptr;
    QPushButton *btnMalaDireta = nullptr;
    QLineEdit *edtCodigoPessoa = nullptr;
    QLineEdit *edtPessoa = nullptr;
    QPushButton *btnPessoa = nullptr;
    QLineEdit *edtCidade = nullptr;
    QLineEdit *edtUF = nullptr;
    QPushButton *btnCidade = nullptr;
    QComboBox *cbStatus = nullptr;
    QComboBox *cbTipo = nullptr;
    QPushButton *btnLimpar = nullptr;
    QCheckBox *cbUmPorPagina = nullptr;
    QPushButton *btnMarcar = nullptr;
    QTableView *grdDestinatarios = nullptr;
    TDataSet *zqDestinatarios = nullptr;

protected:
    void Filtrar() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void limpar(bool recarregar);
    void montarRelatorio();
    // The letter of a recipient, read and filled at the first ask of each print.
    QString carta(qint64 idPessoa);
    // The letter as printed lines, wrapped to the page's width on the device laid out on.
    const QStringList &linhasCarta(qint64 idPessoa, const TReportDesenhoInfo &info, double largura);

    TrptMalaDireta_Modelo *m_modelo = nullptr;
    QSet<qint64> m_marcados;
    qint64 m_idModelo = 0;
    QString m_texto;
    qint64 m_idPessoa = 0;
    QString m_codCidade;
    QHash<qint64, QString> m_cartas;
    QHash<qint64, QStringList> m_linhasCartas;
    QList<qint64> m_ordem;
    bool m_carregando = false;
};
