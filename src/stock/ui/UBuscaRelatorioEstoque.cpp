/*
 * Supplies what the stock report screens share: running a search dialog and reading its row,
 * building "[key] text" items and reading their keys, and small helpers for the filters.
 * BuscarProdutoRelatorio only chooses the statement and the columns and leaves the rest to
 * BuscarRelatorio. ChaveCodificada reads the key back out of the items built here, so the bracket
 * format must stay the same on both sides.
 */
#include "stock/ui/UBuscaRelatorioEstoque.h"

#include "core/UDataSet.h"
#include "core/ui/CheckListBoxEx.h"
#include "core/ui/DateEditEx.h"
#include "core/ui/UlstAuxiliar.h"
#include "stock/URelatoriosEstoque.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

bool BuscarRelatorio(QWidget *owner, TConexao &conexao, const QString &titulo, const QStringList &sql,
                     const QString &campoId, const QString &campoTexto, TEscolhaBusca &escolha)
{
    TlstAuxiliar busca(owner, conexao);
    busca.setWindowTitle(titulo);
    busca.zrqAuxiliar->SetSQL(sql);
    const int r = ExecutarBuscaRelatorioEstoque ? ExecutarBuscaRelatorioEstoque(busca) : busca.exec();
    TDataSet *z = busca.zrqAuxiliar;
    // An accepted dialog can still have no row to read. The caller's escolha is left untouched on
    // this path.
    if (r != QDialog::Accepted || !z->Active() || z->IsEmpty()) {
        return false;
    }
    escolha.Id = z->FieldByName(campoId)->AsInt64();
    escolha.Texto = QStringLiteral("[") + z->FieldByName(campoId)->AsString() + QStringLiteral("] ") +
                    z->FieldByName(campoTexto)->AsString();
    // Without this column, Manufatura keeps whatever value the caller had in escolha.
    if (TField *f = z->FindField(QStringLiteral("Tipo Manufatura"))) {
        escolha.Manufatura = f->AsString();
    }
    return true;
}

bool BuscarProdutoRelatorio(QWidget *owner, TConexao &conexao, bool comManufatura, TEscolhaBusca &escolha)
{
    return BuscarRelatorio(owner, conexao, QStringLiteral("Lista auxiliar de Produtos"),
                           SqlBuscaProdutosEstoque(comManufatura), QStringLiteral("Id. Produto"),
                           QStringLiteral("Nome"), escolha);
}

QStringList ItensCodificados(TConexao &conexao, const QString &sql)
{
    TDataSet q(&conexao);
    q.SetSQL(sql);
    q.Open();
    QStringList itens;
    for (q.First(); !q.Eof(); q.Next()) {
        itens << QStringLiteral("[") + q.Fields(0)->AsString() + QStringLiteral("] ") + q.Fields(1)->AsString();
    }
    return itens;
}

qint64 ChaveCodificada(const QString &item)
{
    const int a = item.indexOf(QLatin1Char('['));
    const int b = item.indexOf(QLatin1Char(']'));
    // "[12] LOJA" has its brackets at 0 and 3, so the two characters from 1 give 12. Text between
    // the brackets that is not a number gives 0.
    return a >= 0 && b > a ? item.mid(a + 1, b - a - 1).trimmed().toLongLong() : 0;
}

// Both widgets move into the new container, and the edit takes the spare width.
QWidget *CampoComBotao(QWidget *pai, QLineEdit *edit, QPushButton *botao)
{
    auto *w = new QWidget(pai);
    auto *h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    edit->setParent(w);
    botao->setParent(w);
    h->addWidget(edit, 1);
    h->addWidget(botao);
    return w;
}

// The query is not opened here; that is left to the caller.
void PrepararConsulta(TDataSet &q, const TSqlRelatorio &sql)
{
    q.SetSQL(sql.SQL);
    for (auto it = sql.Parametros.cbegin(); it != sql.Parametros.cend(); ++it) {
        q.SetParam(it.key(), it.value());
    }
}

// The count includes the row just ticked: with limite 3, a fourth tick counts 4 and is taken back,
// while the earlier three stay.
bool DesfazerMarcaAlemDoLimite(TCheckListBoxEx *lista, int linha, int limite)
{
    if (linha < 0 || !lista->Checked(linha)) {
        return false;
    }
    int marcados = 0;
    for (int n = 0; n < lista->count(); ++n) {
        marcados += lista->Checked(n) ? 1 : 0;
    }
    if (marcados <= limite) {
        return false;
    }
    lista->SetChecked(linha, false);
    return true;
}

void PeriodoDoMes(TDateEditEx *&inicio, TDateEditEx *&fim, QWidget *pai, const QString &nomeInicio,
                  const QString &nomeFim)
{
    // Read once, so both dates belong to the same month even when midnight passes in between.
    const QDate hoje = QDate::currentDate();
    inicio = new TDateEditEx(pai);
    inicio->setObjectName(nomeInicio);
    inicio->SetDate(QDate(hoje.year(), hoje.month(), 1));
    fim = new TDateEditEx(pai);
    fim->setObjectName(nomeFim);
    fim->SetDate(QDate(hoje.year(), hoje.month(), hoje.daysInMonth()));
}
