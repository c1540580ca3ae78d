// What the process screens share: their queries on the shared connection, the history grid with
// its attachment link, and the saving of an attachment where the user chooses.
#pragma once

#include <QList>
#include <QPair>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <functional>

class QObject;
class QPushButton;
class QStandardItem;
class QStandardItemModel;
class QTableView;
class QWidget;
class TBaseForm;
class TConexao;
class TUCControls;
struct TArquivoProcesso;

// Where the user saves an attachment (title, proposed name, extension); empty writes nothing.
using TelasProcessos_EscolhaDestino =
    std::function<QString(QWidget *pai, const QString &titulo, const QString &proposto, const QString &extensao)>;

// The shared connection; an error when the data module was not created.
TConexao &TelasProcessos_Conexao();
// Runs a read with its bound values, forward only; a failure is an error with the server's text.
QSqlQuery TelasProcessos_Abrir(const QString &sql, const QList<QPair<QString, QVariant>> &parametros = {});
// A read-only cell: a moment as "dd/MM/yyyy hh:mm", null as empty, anything else as its text.
QStandardItem *TelasProcessos_Celula(const QVariant &valor);

// The history grid (moment, operator, status, file, description) over a new model owned by `dono`;
// the screen prepares it as its other grids.
QTableView *TelasProcessos_GradeHistorico(QWidget *pai, QObject *dono, QStandardItemModel *&modelo);
// The link that downloads the chosen history entry's file; disabled until an entry has one.
QPushButton *TelasProcessos_BotaoArquivo(QWidget *pai);
// The process's history, newest first, with its first entry chosen and its file on the link
// (enabled when the screen's rights `uc`, if any, allow it); an empty grid without a process.
void TelasProcessos_CarregarHistorico(QStandardItemModel *modelo, QTableView *grade, QPushButton *arquivo,
                                      const TUCControls *uc, qint64 idProcesso);
// Asks, and saves the attachment where the user chooses (the file dialog unless `escolher` is set).
void TelasProcessos_BaixarArquivo(QWidget *tela, const TArquivoProcesso &arquivo,
                                  const TelasProcessos_EscolhaDestino &escolher);

// The buttons of the process lists: false, after "Não é possivel <acao> registros", when the
// screen's rights deny the button.
bool TelasProcessos_PodeAgir(const TBaseForm &tela, const QPushButton *botao, const QString &acao);
// Editing needs a chosen row: false, after "Não existe registro para exibir.", without one.
bool TelasProcessos_HaRegistro(qint64 id);
// Deleting needs a chosen row and the user's yes.
bool TelasProcessos_ConfirmarApagar(qint64 id);
