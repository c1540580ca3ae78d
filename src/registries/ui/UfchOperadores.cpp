/*
 * Builds the record screen that ties an operator to a sector and a person, over the dataset DM1
 * keeps for those links. The three edits only show names; the button beside each one runs Buscar,
 * which opens a search dialog and copies the chosen row's code and name into the record together.
 * The two check boxes write their fields directly as 1 or 0. Validar lets a record through once it
 * has an operator and a sector, while the person may stay empty.
 */
#include "registries/ui/UfchOperadores.h"

#include "core/ui/DBEditEx.h"
#include "core/UDataSet.h"
#include "core/UFieldBinding.h"
#include "core/UMensagens.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"
#include "registries/ui/UfchControles.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

TDataSet *UfchOperadores_Query()
{
    return DM1 ? DM1->zqSetoresPorOperador : nullptr;
}

} // namespace

TfchOperadores::TfchOperadores()
    : TfchCatalogo(QStringLiteral("Ficha de Operadores por Setor"), UfchOperadores_Query(),
                   QStringLiteral("idOperador"))
{
    TDataSet *q = ZQMestre();
    // The edit is bound to the name field only; the matching code has no control and is written by
    // Buscar. `botao` is taken by reference, so the member button is already set when the lambda
    // returns the edit.
    const auto nome = [&](const char *objeto, const char *campo, const QString &caption, QPushButton *&botao,
                          const char *nomeBotao) {
        auto *linha = new QWidget(Campos);
        auto *h = new QHBoxLayout(linha);
        h->setContentsMargins(0, 0, 0, 0);
        auto *e = new TDBEditEx(linha);
        e->setObjectName(QString::fromLatin1(objeto));
        e->SetField(DataSetFieldBinding(q, QString::fromLatin1(campo)));
        // A name typed by hand would no longer match the stored code, so only the search may
        // change it.
        e->SetReadOnlyEx(true);
        // Tab skips the edit and goes from button to button, while a click can still put the
        // cursor in it.
        e->setFocusPolicy(Qt::ClickFocus);
        botao = new QPushButton(QStringLiteral("..."), linha);
        botao->setObjectName(QString::fromLatin1(nomeBotao));
        h->addWidget(e, 1);
        h->addWidget(botao);
        AddCampo(caption, linha, 4);
        return e;
    };
    dbeOperador = nome("dbeOperador", "nomeExibicao", QStringLiteral("Operador"), btnOperador, "btnOperador");
    dbeSetor = nome("dbeSetor", "nomeSetor", QStringLiteral("Setor"), btnSetor, "btnSetor");
    dbePessoa = nome("dbePessoa", "razaoSocial", QStringLiteral("Pessoa / Funcionário"), btnPessoa, "btnPessoa");

    auto *gb = new QGroupBox(QStringLiteral("Liberação"), Campos);
    gb->setObjectName(QStringLiteral("gbLiberacao"));
    auto *v = new QVBoxLayout(gb);
    const auto marca = [&](const char *objeto, const QString &caption, const char *campo) {
        auto *c = new TDBCheckBoxEx(caption, 1, 0, gb);
        c->setObjectName(QString::fromLatin1(objeto));
        c->SetField(DataSetFieldBinding(q, QString::fromLatin1(campo)));
        v->addWidget(c);
        return c;
    };
    cbLiberaDesconto = marca("cbLiberaDesconto", QStringLiteral("Liberar Desconto"), "liberaDesconto");
    cbLiberaCliente = marca("cbLiberaCliente", QStringLiteral("Liberar Cliente"), "liberaCliente");
    AddCampo(QString(), gb, 2);

    // Each call places its second widget right after its first, so every pair has to start where
    // the previous one ended.
    setTabOrder(btnOperador, btnSetor);
    setTabOrder(btnSetor, btnPessoa);
    setTabOrder(btnPessoa, cbLiberaDesconto);
    setTabOrder(cbLiberaDesconto, cbLiberaCliente);

    connect(btnOperador, &QPushButton::clicked, this, &TfchOperadores::btnOperadorClick);
    connect(btnSetor, &QPushButton::clicked, this, &TfchOperadores::btnSetorClick);
    connect(btnPessoa, &QPushButton::clicked, this, &TfchOperadores::btnPessoaClick);
}

void TfchOperadores::Buscar(const QString &titulo, const QStringList &sql,
                            const QList<std::pair<QString, QString>> &campos)
{
    Guard("Buscar", [&] {
        TDataSet *q = ZQMestre();
        // Checked before the dialog opens, so that nobody picks a row that could not be written:
        // the record must already be in edit or insert.
        if (!q || !q->Connection() || (q->State() != TDataSetState::dsEdit && q->State() != TDataSetState::dsInsert)) {
            return;
        }
        TlstAuxiliar busca(this, *q->Connection());
        busca.setWindowTitle(titulo);
        busca.zrqAuxiliar->SetSQL(sql);
        // A test's answer replaces only exec(); the dialog is still built and given its SQL, and
        // the result goes through the same checks.
        const int r = ExecutarBusca ? ExecutarBusca(busca) : busca.exec();
        TDataSet *d = busca.zrqAuxiliar;
        // OK on an empty list counts as a cancel, since there is no current row to copy from.
        if (r != QDialog::Accepted || !d->Active() || d->IsEmpty()) {
            return;
        }
        // Each pair is record field first, search column second: {"nomeSetor", "Nome"} puts the
        // dialog's `Nome` into the record's nomeSetor. The columns are the aliases of the SELECT,
        // so renaming an alias means changing the pair too.
        for (const auto &[campo, coluna] : campos) {
            q->FieldByName(campo)->SetValue(d->FieldByName(coluna)->Value());
        }
    });
}

void TfchOperadores::btnOperadorClick()
{
    Buscar(QStringLiteral("Lista Auxiliar de Operadores"),
           {QStringLiteral("SELECT idOperador AS `ID`, nomeExibicao AS `Operador`"),
            QStringLiteral("FROM acesso_operadores"), QStringLiteral("WHERE tipo = 'U' AND `status` = 0"),
            QStringLiteral("  AND (idOperador LIKE '%%' OR nomeExibicao LIKE '%%')"),
            QStringLiteral("ORDER BY idOperador")},
           {{QStringLiteral("idOperador"), QStringLiteral("ID")},
            {QStringLiteral("nomeExibicao"), QStringLiteral("Operador")}});
}

void TfchOperadores::btnSetorClick()
{
    Buscar(QStringLiteral("Lista Auxiliar de Setores"),
           {QStringLiteral("SELECT idSetor AS `ID`, nome AS `Nome`"), QStringLiteral("FROM setores"),
            QStringLiteral("WHERE (idSetor LIKE '%%' OR nome LIKE '%%')"), QStringLiteral("ORDER BY idSetor")},
           {{QStringLiteral("idSetor"), QStringLiteral("ID")}, {QStringLiteral("nomeSetor"), QStringLiteral("Nome")}});
}

// Offers only people whose tpFuncionario is 'S', the flag the person screen stores for its
// "Funcionário" box.
void TfchOperadores::btnPessoaClick()
{
    Buscar(
        QStringLiteral("Lista Auxiliar de Pessoas"),
        {QStringLiteral("SELECT idPessoa AS `ID`, razaoSocial AS `Nome`"), QStringLiteral("FROM pessoas"),
         QStringLiteral("WHERE tpFuncionario = 'S'"),
         QStringLiteral("  AND (idPessoa LIKE '%%' OR razaoSocial LIKE '%%')"), QStringLiteral("ORDER BY idPessoa")},
        {{QStringLiteral("idPessoa"), QStringLiteral("ID")}, {QStringLiteral("razaoSocial"), QStringLiteral("Nome")}});
}

bool TfchOperadores::ValidarOperador()
{
    // Both checks run before returning, so a record missing both gets two messages in a row. They
    // read the codes, not the names the edits show.
    bool valido = true;
    if (Valor(QStringLiteral("idOperador")).isEmpty()) {
        ShowMessageBox(QStringLiteral("Selecione um Operador!"), windowTitle(), MsgFlags::Error);
        valido = false;
    }
    if (Valor(QStringLiteral("idSetor")).isEmpty()) {
        ShowMessageBox(QStringLiteral("Selecione um Setor!"), windowTitle(), MsgFlags::Error);
        valido = false;
    }
    return valido;
}

bool TfchOperadores::Validar()
{
    // The mobile password is left as stored: the screen neither reads nor writes it.
    return ValidarOperador();
}
