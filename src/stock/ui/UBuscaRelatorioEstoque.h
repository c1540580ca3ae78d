// The search dialogs the stock reports open: the product search over active products
// ("Lista auxiliar de Produtos") and the plain searches of groups and locations, each giving
// the chosen row's key and its text as a coded item ("[key] text").
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;
class TConexao;
class TlstAuxiliar;

struct TEscolhaBusca
{
    qint64 Id = 0;
    QString Texto;      // "[" + key + "] " + name
    QString Manufatura; // the product's "Tipo Manufatura" (the movement history's search only)
};

// How the dialog is run: exec() unless a test answers it.
inline std::function<int(TlstAuxiliar &)> ExecutarBuscaRelatorioEstoque;

// The product search of the movement history (with "Tipo Manufatura") and of the reports
// (without it). False when closed without a choice.
bool BuscarProdutoRelatorio(QWidget *owner, TConexao &conexao, bool comManufatura, TEscolhaBusca &escolha);
// A search over `sql` (its '%%' slot bound to the typed text) whose columns `campoId` and
// `campoTexto` give the choice. False when closed without a choice.
bool BuscarRelatorio(QWidget *owner, TConexao &conexao, const QString &titulo, const QStringList &sql,
                     const QString &campoId, const QString &campoTexto, TEscolhaBusca &escolha);

// "[key] text" for each row of a statement of two columns (key, text), in its order.
QStringList ItensCodificados(TConexao &conexao, const QString &sql);
// The key of a coded item ("[12] LOJA" gives 12); 0 when the text has none.
qint64 ChaveCodificada(const QString &item);

class QLineEdit;
class QPushButton;
class TDataSet;
struct TSqlRelatorio;

// A read-only edit with its "..." button beside it, as one filter control.
QWidget *CampoComBotao(QWidget *pai, QLineEdit *edit, QPushButton *botao);
// The statement and its bound values into a report's query.
void PrepararConsulta(TDataSet &q, const TSqlRelatorio &sql);

class TCheckListBoxEx;
// Unticks item `linha` again when ticking it left more than `limite` items ticked; true when it did.
bool DesfazerMarcaAlemDoLimite(TCheckListBoxEx *lista, int linha, int limite);

class TDateEditEx;
// The period's two date edits, named `nomeInicio` and `nomeFim`, on the first and the last day
// of the current month.
void PeriodoDoMes(TDateEditEx *&inicio, TDateEditEx *&fim, QWidget *pai, const QString &nomeInicio,
                  const QString &nomeFim);
