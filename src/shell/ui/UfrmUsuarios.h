// Operators and profiles: the list, the record of the chosen one (name, login, e-mail, profile,
// administrator, inactive, expiry, new password) and the ways to its rights, the logged-in
// operators and the action log. Every action needs the right to administer users.
#pragma once

#include "shell/UUserControl.h"

#include <QAbstractTableModel>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableView;

// The grid's adapter over the screen's list of operators and profiles.
class TOperadoresModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TOperadoresModel(QList<TOperador> *lista, QObject *parent = nullptr)
        : QAbstractTableModel(parent), m_lista(lista)
    {
    }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void Recarregado()
    {
        beginResetModel();
        endResetModel();
    }

private:
    QList<TOperador> *m_lista;
};

class TfrmUsuarios : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmUsuarios(TUserControl *userControl = nullptr, QWidget *parent = nullptr);

    const QList<TOperador> &Lista() const { return m_lista; }
    // Selects the row of that operator or profile and shows it in the record.
    void Seleciona(int idOperador);

public slots:
    void NovoUsuario();
    void NovoPerfil();
    void Salvar();
    void Apagar();
    void Permissoes();
    void Logados();
    void Log();
    // The shop's password of the system settings (its own screen).
    void SenhaConfiguracoes();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    bool permitido();
    void recarregar(int selecionar);
    void mostrar(const TOperador &op);

    TUserControl *m_uc;
    QList<TOperador> m_lista;
    TOperador m_atual;
    TOperadoresModel *m_model;
    QTableView *grdUsuarios;
    QLineEdit *edtNome;
    QLineEdit *edtLogin;
    QLineEdit *edtEmail;
    QComboBox *cbPerfil;
    QCheckBox *chkMaster;
    QCheckBox *chkInativo;
    QCheckBox *chkExpira;
    QDateEdit *dtExpiracao;
    QLineEdit *edtSenha;
    QLineEdit *edtConfirmaSenha;
    QPushButton *btnNovoUsuario;
    QPushButton *btnNovoPerfil;
    QPushButton *btnSalvar;
    QPushButton *btnApagar;
    QPushButton *btnPermissoes;
    QPushButton *btnLogados;
    QPushButton *btnLog;
    QPushButton *btnSenhaConfiguracoes;
    QPushButton *btnSair;
};
