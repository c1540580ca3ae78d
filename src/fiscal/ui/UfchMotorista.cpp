/*
 * Builds the driver form of a manifest: two read-only fields, name and CPF, which the person
 * search fills. On a new row FormCreate opens that search at once, and the button opens it again
 * later; both go through btnPessoaClick, which copies the chosen person into the row being edited.
 * Validar then refuses a row without a name and ties the row to the current manifest, so the
 * manifest must already have its id by the time a driver is saved.
 */
#include "fiscal/ui/UfchMotorista.h"

#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/UFieldBinding.h"
#include "core/ui/DBEditEx.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

TfchMotorista::TfchMotorista()
{
    setWindowTitle(QStringLiteral("Ficha do Motorista"));
    TDataSet *q = DM1 ? DM1->zqMotorista : nullptr;
    SetZQMestre(q, QStringLiteral("idMotorista"));
    auto *linha = new QWidget(Campos);
    auto *h = new QHBoxLayout(linha);
    h->setContentsMargins(0, 0, 0, 0);
    razaoSocial = new TDBEditEx(linha);
    razaoSocial->setObjectName(QStringLiteral("razaoSocial"));
    razaoSocial->SetField(DataSetFieldBinding(q, QStringLiteral("razaoSocial")));
    // Read-only, so the name shown cannot drift from the idPessoa stored beside it; btnPessoaClick
    // writes both together.
    razaoSocial->setReadOnly(true);
    btnPessoa = new QPushButton(QStringLiteral(". . ."), linha);
    btnPessoa->setObjectName(QStringLiteral("btnPessoa"));
    h->addWidget(razaoSocial, 1);
    h->addWidget(btnPessoa);
    AddCampo(QString::fromUtf8("Razão Social"), linha, 3);
    cpfCnpj = new TDBEditEx(Campos);
    cpfCnpj->setObjectName(QStringLiteral("cpfCnpj"));
    cpfCnpj->SetField(DataSetFieldBinding(q, QStringLiteral("cpfCnpj")));
    cpfCnpj->setReadOnly(true);
    AddCampo(QStringLiteral("CPF"), cpfCnpj);
    connect(btnPessoa, &QPushButton::clicked, this, [this] { btnPessoaClick(); });
}

void TfchMotorista::FormCreate()
{
    TfchFilhoManifesto::FormCreate();
    if (ZQMestre() && ZQMestre()->State() == TDataSetState::dsInsert) {
        btnPessoaClick();
    }
}

void TfchMotorista::btnPessoaClick()
{
    Guard("btnPessoaClick", [this] {
        TDataSet *q = ZQMestre();
        // Checked before the search opens, so that nobody picks a person for a row that Editando
        // refuses.
        if (!FichasManifesto::Editando(q)) {
            return;
        }
        TlstAuxiliar busca(this, Conexao());
        busca.setWindowTitle(QStringLiteral("Lista Auxiliar de Pessoas"));
        // The column aliases are also the field names read back after the search: renaming one
        // here breaks the FieldByName calls below. Only people of type 'F' are listed.
        busca.zrqAuxiliar->SetSQL(QStringList{
            QStringLiteral("SELECT p.idPessoa AS `Id. Pessoa`, p.razaoSocial AS Nome, p.nomeFantasia AS Apelido, "
                           "p.cpfCnpj AS CPF, c.cidade AS Cidade, c.uf AS UF"),
            QStringLiteral("FROM pessoas p LEFT JOIN cidades c ON c.codCidade = p.codCidade"),
            QStringLiteral("WHERE p.tipo = 'F'"),
            QStringLiteral("  AND (p.idPessoa LIKE '%%' OR p.razaoSocial LIKE '%%' OR p.nomeFantasia LIKE '%%' OR "
                           "c.cidade LIKE '%%' OR c.uf LIKE '%%')"),
            QStringLiteral("ORDER BY p.razaoSocial")});
        TDataSet *r = busca.zrqAuxiliar;
        if (FichasManifesto::Buscar(busca) != QDialog::Accepted || !r->Active() || r->IsEmpty()) {
            return;
        }
        q->FieldByName(QStringLiteral("idPessoa"))->SetValue(r->FieldByName(QStringLiteral("Id. Pessoa"))->Value());
        q->FieldByName(QStringLiteral("razaoSocial"))->SetValue(r->FieldByName(QStringLiteral("Nome"))->Value());
        q->FieldByName(QStringLiteral("cpfCnpj"))->SetValue(r->FieldByName(QStringLiteral("CPF"))->Value());
    });
}

bool TfchMotorista::Validar()
{
    TDataSet *q = ZQMestre();
    // The name cannot be typed, so an empty one means that no person was chosen.
    if (FichasManifesto::Texto(q, "razaoSocial").isEmpty()) {
        Aviso(QStringLiteral("Selecione o Motorista"), true);
        return false;
    }
    q->FieldByName(QStringLiteral("idManifesto"))
        ->SetValue(DM1->zqManifesto->FieldByName(QStringLiteral("idManifesto"))->Value());
    return true;
}
