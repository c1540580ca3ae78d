#include "fiscal/ui/UfchCidadeManifesto.h"

#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/UFieldBinding.h"
#include "core/ui/DBEditEx.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSqlQuery>

TfchCidadeManifesto::TfchCidadeManifesto()
{
    setWindowTitle(QStringLiteral("Ficha da Cidade do Manifesto"));
    auto *linha = new QWidget(Campos);
    auto *h = new QHBoxLayout(linha);
    h->setContentsMargins(0, 0, 0, 0);
    cidade = new TDBEditEx(linha);
    cidade->setObjectName(QStringLiteral("cidade"));
    cidade->setReadOnly(true);
    btnCidade = new QPushButton(QStringLiteral(". . ."), linha);
    btnCidade->setObjectName(QStringLiteral("btnCidade"));
    h->addWidget(cidade, 1);
    h->addWidget(btnCidade);
    AddCampo(QStringLiteral("Cidade"), linha, 3);
    uf = new TDBEditEx(Campos);
    uf->setObjectName(QStringLiteral("uf"));
    uf->setReadOnly(true);
    AddCampo(QStringLiteral("UF"), uf);
    connect(btnCidade, &QPushButton::clicked, this, [this] { btnCidadeClick(); });
}

void TfchCidadeManifesto::Executar()
{
    TDataSet *q = TipoCidade == TTipoCidade::tcCarregamento ? DM1->zqCidadeCarregamento : DM1->zqCidadeDescarregamento;
    SetZQMestre(q, QStringLiteral("idCidadeManifesto"));
    cidade->SetField(DataSetFieldBinding(q, QStringLiteral("cidade")));
    uf->SetField(DataSetFieldBinding(q, QStringLiteral("uf")));
    cidade->setReadOnly(true);
    uf->setReadOnly(true);
    if (q->State() == TDataSetState::dsInsert) {
        btnCidadeClick();
    }
}

void TfchCidadeManifesto::btnCidadeClick()
{
    Guard("btnCidadeClick", [this] {
        TDataSet *q = ZQMestre();
        if (!FichasManifesto::Editando(q)) {
            return;
        }
        TlstAuxiliar busca(this, Conexao());
        busca.setWindowTitle(QStringLiteral("Lista auxiliar de Cidades"));
        const bool comEstado = !Estado.trimmed().isEmpty();
        busca.zrqAuxiliar->SetSQL(
            QStringList{QStringLiteral("SELECT uf AS UF, cidade AS Cidade, codCidade AS `Cod. Cidade`"),
                        QStringLiteral("FROM cidades"),
                        comEstado ? QStringLiteral("WHERE uf = :estado AND cidade LIKE '%%'")
                                  : QStringLiteral("WHERE (uf LIKE '%%' OR cidade LIKE '%%')"),
                        QStringLiteral("ORDER BY uf, cidade")});
        if (comEstado) {
            busca.zrqAuxiliar->SetParam(QStringLiteral("estado"), Estado.trimmed());
        }
        TDataSet *r = busca.zrqAuxiliar;
        if (FichasManifesto::Buscar(busca) != QDialog::Accepted || !r->Active() || r->IsEmpty()) {
            return;
        }
        q->FieldByName(QStringLiteral("codCidade"))->SetValue(r->FieldByName(QStringLiteral("Cod. Cidade"))->Value());
        q->FieldByName(QStringLiteral("uf"))->SetValue(r->FieldByName(QStringLiteral("UF"))->Value());
        q->FieldByName(QStringLiteral("cidade"))->SetValue(r->FieldByName(QStringLiteral("Cidade"))->Value());
        q->FieldByName(QStringLiteral("tipo"))
            ->SetValue(TipoCidade == TTipoCidade::tcCarregamento ? QStringLiteral("C") : QStringLiteral("D"));
    });
}

bool TfchCidadeManifesto::Validar()
{
    TDataSet *q = ZQMestre();
    const QString codigo = FichasManifesto::Texto(q, "codCidade");
    if (codigo.isEmpty()) {
        Aviso(QStringLiteral("Selecione uma Cidade"), true);
        return false;
    }
    const QVariant manifesto = DM1->zqManifesto->FieldByName(QStringLiteral("idManifesto"))->Value();
    QSqlQuery c(Conexao().Db());
    c.prepare(QStringLiteral("SELECT COUNT(*) AS qtde FROM cidade_manifesto WHERE idManifesto = :m AND tipo = :t "
                             "AND codCidade = :c AND idCidadeManifesto <> :id"));
    c.bindValue(QStringLiteral(":m"), manifesto);
    c.bindValue(QStringLiteral(":t"),
                TipoCidade == TTipoCidade::tcCarregamento ? QStringLiteral("C") : QStringLiteral("D"));
    c.bindValue(QStringLiteral(":c"), codigo);
    const TField *id = q->FieldByName(QStringLiteral("idCidadeManifesto"));
    c.bindValue(QStringLiteral(":id"), id->IsNull() ? 0 : id->AsInt64());
    if (c.exec() && c.next() && c.value(0).toInt() > 0) {
        Aviso(QString::fromUtf8("Cidade já adicionado."));
        return false;
    }
    q->FieldByName(QStringLiteral("idManifesto"))->SetValue(manifesto);
    return true;
}

void TfchCidadeManifesto::Outro()
{
    btnCidadeClick();
}
