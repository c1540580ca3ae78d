// The product groups: their list and record screen over the shared group query (type and
// subtype rules, category, picture, the management of a group's products) and the window that
// moves chosen products to another group, done whole or not at all.
#pragma once

#include "registries/ui/UCatalogos.h"

#include <QStringList>
#include <functional>

class QDialog;
class QLabel;
class QLineEdit;
class QStandardItemModel;
class QTableView;
class QTimer;
class TComboBoxEx2;
class TDataSet;
class TDataSetModel;
class TDBEditEx;
class TDBGridEx;

// The subtype entries a group type offers: only "[09] Serviços" for a service ("S").
QStringList SubtiposDoTipo(const QString &tipo);

class TlstGrupoProdutos : public TlstCatalogo
{
    Q_OBJECT
public:
    TlstGrupoProdutos();
    // "Ajuste por grupo": the product management window, modally, on the current group.
    void btnAjusteClick();
    // How a modal window is run: exec() unless a test answers it.
    static inline std::function<int(QDialog &)> ExecutarModal;

    QPushButton *btnAjuste;
};

class TfchGrupoProdutos : public TfchCatalogo
{
    Q_OBJECT
public:
    TfchGrupoProdutos();

    static inline std::function<int(TlstAuxiliar &)> ExecutarBusca;
    // The picture file the user chooses ("Carregar Imagem"); empty when none.
    static inline std::function<QString(QWidget *)> EscolherImagem;

    void RegraSubtipo();
    void btnCategoriaClick();
    void btnAdicionarFotoClick();
    void btnRemoverFotoClick();

    TComboBoxEx2 *cbTipo, *cbSubTipo, *cbFracionado;
    TDBEditEx *edtDescricao, *edtComissao, *edtCategoria;
    QPushButton *btnCategoria, *btnAdicionarFoto, *btnRemoverFoto;
    QLabel *imgGrupo;

protected:
    void FormShow() override;
    bool Validar() override;

private:
    void Gravar(const QString &campo, const QVariant &valor);
    void MostrarImagem();
};

class TfrmGrupoProdutos : public TBaseForm
{
    Q_OBJECT
public:
    TfrmGrupoProdutos();
    ~TfrmGrupoProdutos() override;

    // The product grid as the source group and the search box ask.
    void Filtrar();
    void Adicionar();
    void AdicionarTodos();
    void Remover();
    void RemoverTodos();
    void btnOkClick();
    // The selection's product keys, in order.
    QList<qint64> Selecionados() const;

    TComboBoxEx2 *cbGrupoOrigem, *cbGrupoDestino;
    QLineEdit *edtBusca;
    TDBGridEx *grdProdutos;
    QTableView *grdSelecao;
    QTimer *Timer1;
    QPushButton *btnAdicionar, *btnAdicionarTodos, *btnRemover, *btnRemoverTodos, *btnOk, *btnSair;
    TDataSet *zqProdutos;

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent *event, QWidget *focused) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void AdicionarLinha(int linha);
    QString m_ultimaBusca;
    TDataSetModel *m_modelo;
    QStandardItemModel *m_selecao;
};
