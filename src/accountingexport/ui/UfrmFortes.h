// The export to the accounting system: the period's files, packed with the period's XML
// documents when asked, uploaded and announced by e-mail; and the stock inventory file.
#pragma once

#include "accountingexport/UEstoqueFortes.h"
#include "core/uReturnCustom.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class QAbstractTableModel;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTableView;
class TConexao;
class TModeloInventario;
class TNavegadorGrade;

class TfrmFortes : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmFortes(QWidget *parent = nullptr);
    ~TfrmFortes() override;

    // The connection of the screen (the shared one unless a test gives its own).
    TConexao *fConector = nullptr;

    // The upload of the archive for the month "mm/yyyy"; set by the upload routine. Unset, the
    // run ends after packing with the message that the upload is not available.
    static inline std::function<void(const QString &arquivo, const QString &periodo, TConexao &, TReturnBoolean &)>
        EnviarArquivo;
    // The folders of the period's XML documents (NF-e emitter, then the SAT driver); an error of
    // one source is raised by it and shown, the other still listed. Set by the table of screens.
    static inline std::function<QList<TReturnList<QString>>(TConexao &, const QDate &, const QDate &)> PastasXML;
    // The notice; the driver's own EnvEmail when unset (tests replace it).
    static inline std::function<void(class TFortes &)> EnviarAviso;
    // The driver's pauses, zero in tests.
    static inline int PausaInicio = 1000;
    static inline int PausaPasso = 600;
    // The archive of the last run that packed one.
    QString UltimoArquivo;

    void Execute();
    void BtnOkClick();
    void btnLocalClick();
    void btnLocalArquivoClick();
    void btnFiltrarClick();
    void btnIIVClick();
    void AtualizarTotal();
    TReturnObjLst<TIivDto> MontarListaIIV();
    QList<TLinhaInventario> &Inventario();

    QTabWidget *pcFortes;
    QDateEdit *dtpInicio;
    QDateEdit *dtpFim;
    QLineEdit *edtLocal;
    QPushButton *btnLocal;
    QLineEdit *edtCodigo;
    QLineEdit *edtEstabelecimento;
    QComboBox *cbCSTs;
    QCheckBox *cbEntradasNF;
    QCheckBox *cbSaidasNF;
    QCheckBox *cbCTCs;
    QCheckBox *cbSaidaISS;
    QCheckBox *cbEntradaISS;
    QCheckBox *cbIncluirXML;
    QPushButton *BtnOK;
    QPushButton *btnSair;

    QDateEdit *dtpFimIIV;
    QLineEdit *edtCodigoIIV;
    QLineEdit *edtLocalIIV;
    QPushButton *btnLocalArquivo;
    QButtonGroup *rgMotivo;
    QPushButton *btnFiltrar;
    QLabel *lblCSTs;
    QListWidget *clbCSTs;
    QCheckBox *cbCSTCadastro;
    QCheckBox *cbPrecoCusto;
    QTableView *grdInventario;
    TNavegadorGrade *navInventario;
    QLabel *lblTotal;
    QPushButton *btnIIV;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    TConexao &Conexao() const;
    // Chosen folder plus a separator; empty when cancelled.
    QString EscolherPasta();
    static bool PastaValida(const QString &pasta);

    TModeloInventario *m_modelo;
};
