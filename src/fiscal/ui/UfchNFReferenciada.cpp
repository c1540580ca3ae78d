#include "fiscal/ui/UfchNFReferenciada.h"

#include "core/CodedItems.h"
#include "core/UConexao.h"
#include "core/UFieldBinding.h"
#include "core/ui/DBDateEditEx.h"
#include "core/ui/DBEditEx.h"
#include "database/UDM1.h"
#include "fiscal/RegrasNFReferenciada.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

namespace {

TDBEditEx *UfchNFReferenciada_Edit(QGroupBox *grupo, QGridLayout *g, int coluna, const QString &nome,
                                   const QString &legenda, const QString &campo)
{
    auto *e = new TDBEditEx(grupo);
    e->setObjectName(nome);
    e->SetField(DataSetFieldBinding(DM1->zqNotasReferenciadas, campo));
    auto *l = new QLabel(legenda, grupo);
    l->setBuddy(e);
    g->addWidget(l, 0, coluna);
    g->addWidget(e, 1, coluna);
    return e;
}

} // namespace

TfchNFReferenciada::TfchNFReferenciada()
{
    setObjectName(QStringLiteral("fchNFReferenciada"));
    setWindowTitle(QStringLiteral("NF. Referenciada"));
    SetZQMestre(DM1->zqNotasReferenciadas, QStringLiteral("idNotasReferenciadas"));

    cbTipo = new QComboBox(Campos);
    cbTipo->setObjectName(QStringLiteral("cbTipo"));
    cbTipo->addItems(RegrasNFReferenciada::ItensTipo());
    AddCampo(QStringLiteral("Tipo"), cbTipo, 2);

    gbNFe = new QGroupBox(QStringLiteral("NF-e"), Campos);
    gbNFe->setObjectName(QStringLiteral("gbNFe"));
    {
        auto *g = new QGridLayout(gbNFe);
        edtChaveNFe = UfchNFReferenciada_Edit(gbNFe, g, 0, QStringLiteral("edtChaveNFe"), QStringLiteral("Chave NFe"),
                                              QStringLiteral("refNFe"));
        lblChave = qobject_cast<QLabel *>(g->itemAtPosition(0, 0)->widget());
    }
    AddCampo(QString(), gbNFe, 4);

    gbNF = new QGroupBox(QStringLiteral("NF 1, NF 1A, NFVC"), Campos);
    gbNF->setObjectName(QStringLiteral("gbNF"));
    {
        auto *g = new QGridLayout(gbNF);
        cbUF = new QComboBox(gbNF);
        cbUF->setObjectName(QStringLiteral("cbUF"));
        auto *l = new QLabel(QStringLiteral("UF"), gbNF);
        l->setBuddy(cbUF);
        g->addWidget(l, 0, 0);
        g->addWidget(cbUF, 1, 0);
        dtEmissao = new TDBDateEditEx(gbNF);
        dtEmissao->setObjectName(QStringLiteral("dtEmissao"));
        dtEmissao->SetField(DataSetFieldBinding(DM1->zqNotasReferenciadas, QStringLiteral("dtEmissao")));
        auto *ld = new QLabel(QStringLiteral("Dt. Emissão"), gbNF);
        ld->setBuddy(dtEmissao);
        g->addWidget(ld, 0, 1);
        g->addWidget(dtEmissao, 1, 1);
        edtCNPJ = UfchNFReferenciada_Edit(gbNF, g, 2, QStringLiteral("edtCNPJ"), QStringLiteral("CNPJ"),
                                          QStringLiteral("CNPJ"));
        edtModelo = UfchNFReferenciada_Edit(gbNF, g, 3, QStringLiteral("edtModelo"), QStringLiteral("Modelo"),
                                            QStringLiteral("modelo"));
        edtSerie = UfchNFReferenciada_Edit(gbNF, g, 4, QStringLiteral("edtSerie"), QStringLiteral("Série"),
                                           QStringLiteral("serie"));
        edtNumNF = UfchNFReferenciada_Edit(gbNF, g, 5, QStringLiteral("edtNumNF"), QStringLiteral("Núm. NF"),
                                           QStringLiteral("nNF"));
    }
    AddCampo(QString(), gbNF, 4);

    gbCupom = new QGroupBox(QStringLiteral("Cupom Fiscal"), Campos);
    gbCupom->setObjectName(QStringLiteral("gbCupom"));
    {
        auto *g = new QGridLayout(gbCupom);
        edtModeloCF = UfchNFReferenciada_Edit(gbCupom, g, 0, QStringLiteral("edtModeloCF"), QStringLiteral("Modelo"),
                                              QStringLiteral("modelo"));
        edtNumECF = UfchNFReferenciada_Edit(gbCupom, g, 1, QStringLiteral("edtNumECF"), QStringLiteral("Núm ECF"),
                                            QStringLiteral("nECF"));
        edtCOO = UfchNFReferenciada_Edit(gbCupom, g, 2, QStringLiteral("edtCOO"), QStringLiteral("COO"),
                                         QStringLiteral("nCOO"));
    }
    AddCampo(QString(), gbCupom, 4);

    // One entry a state: the code of its cities and the abbreviation.
    const QStringList estados = ListFromQuery(DM1->ZConnection->Db(),
                                              QStringLiteral("SELECT MIN(LEFT(codCidade, 2)) AS cod, uf FROM cidades "
                                                             "GROUP BY uf ORDER BY uf"),
                                              QStringLiteral("cod"), false, QString(), QStringLiteral("uf"));
    cbUF->addItems(estados);
    TDataSet *q = ZQMestre();
    const int tipo = q->FieldByName(QStringLiteral("tipo"))->AsInteger();
    const int i = cbTipo->findText(QStringLiteral("[%1] ").arg(tipo), Qt::MatchStartsWith);
    cbTipo->setCurrentIndex(i >= 0 ? i : 0);
    const TField *uf = q->FieldByName(QStringLiteral("cUF"));
    cbUF->setCurrentIndex(uf->IsNull() ? -1 : IndexOfBracketCode(estados, uf->AsString().trimmed(), -1, false));
    connect(cbTipo, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { cbTipoChange(); });
    cbTipoChange();
}

int TfchNFReferenciada::Tipo() const
{
    return BracketCode(cbTipo->currentText()).toInt();
}

void TfchNFReferenciada::cbTipoChange()
{
    const int k = Tipo();
    const RegrasNFReferenciada::TGrupo grupo = RegrasNFReferenciada::Grupo(k);
    gbNFe->setVisible(grupo == RegrasNFReferenciada::TGrupo::Chave);
    gbNF->setVisible(grupo == RegrasNFReferenciada::TGrupo::Nota);
    gbCupom->setVisible(grupo == RegrasNFReferenciada::TGrupo::Cupom);
    if (grupo == RegrasNFReferenciada::TGrupo::Chave) {
        gbNFe->setTitle(RegrasNFReferenciada::TextoTipo(k));
        lblChave->setText(QStringLiteral("Chave ") + RegrasNFReferenciada::TextoTipo(k));
    }
}

bool TfchNFReferenciada::PostarJunto()
{
    TDataSet *q = ZQMestre();
    TField *mov = q->FieldByName(QStringLiteral("idMovimentacao"));
    if (mov->IsNull() || mov->AsInt64() == 0) {
        mov->SetValue(DM1->zqMovimentacao->FieldByName(QStringLiteral("idMovimentacao"))->Value());
    }
    const int k = Tipo();
    q->FieldByName(QStringLiteral("tipo"))->SetValue(k);
    const QString uf = cbUF->currentIndex() >= 0 ? BracketCode(cbUF->currentText()) : QString();
    q->FieldByName(QStringLiteral("cUF"))->SetValue(uf.isEmpty() ? QVariant() : QVariant(uf.toInt()));
    for (const QString &coluna : RegrasNFReferenciada::ColunasLimpas(k)) {
        q->FieldByName(coluna)->Clear();
    }
    return true;
}
