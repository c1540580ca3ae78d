// What the logged-in users screen and the action log share: a read-only grid over one query on
// the user control's connection, "Atualizar" and "Sair", open only to those who administer users.
#pragma once

#include <QVariantMap>
#include <QWidget>

class QHBoxLayout;
class QPushButton;
class QSqlQueryModel;
class QTableView;
class TUserControl;

class TfrmGradeAcesso : public QWidget
{
    Q_OBJECT
public:
    QTableView *Grade() const { return grdDados; }
    int Linhas() const;

public slots:
    // Reads the rows again; refused without the right to administer users.
    void Atualizar();

protected:
    TfrmGradeAcesso(TUserControl *userControl, QWidget *parent);
    // The query and its bound values.
    virtual QString Sql() const = 0;
    virtual QVariantMap Parametros() const = 0;
    void closeEvent(QCloseEvent *event) override;

    TUserControl *m_uc;
    QHBoxLayout *lyFiltros;
    QTableView *grdDados;
    QSqlQueryModel *m_model;
    QPushButton *btnAtualizar;
    QPushButton *btnSair;
};
